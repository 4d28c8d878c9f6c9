local lines = {}
for i = 0, 199999 do
  lines[#lines + 1] = string.format('item%06d', (i * 7919) % 200000)
end
table.sort(lines)
local function find(key)
  local low, high = 1, #lines + 1
  while low < high do
    local mid = (low + high) // 2
    if lines[mid] < key then low = mid + 1 else high = mid end
  end
  return low <= #lines and lines[low] == key
end
local hits = 0
for i = 0, 99999 do
  if find(string.format('item%06d', i * 3)) then
    hits = hits + 1
  end
end
local joined = table.concat(lines, '\n') .. '\n'
print(string.format('%d %d %s %s', hits, #joined, lines[1], lines[#lines]))
