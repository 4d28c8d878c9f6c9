local s = ''
local x = 'ab'
for i = 1, 200000 do
  s = s .. x
end
print(s:sub(399999, 400000))
