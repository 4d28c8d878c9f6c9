local total = 0
local s = ''
for i = 1, 1000000 do
  s = string.format('%d:%s', i, tostring(i * 3)) .. '/' .. tostring(i % 7)
  total = total + #s
end
print(string.format('%d %s', total, s))
