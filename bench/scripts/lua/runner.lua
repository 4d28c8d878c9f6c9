-- Compiles and runs one Lua file, timing the two phases in process CPU time:
-- "compile <seconds>" and "run <seconds>" on standard error, with
-- "rss <kilobytes>", the peak resident memory up to the end of the compilation.
local path = arg[1]
local compileOnly = arg[2] == '--compile-only'
local file = assert(io.open(path, 'rb'))
local source = file:read('a')
file:close()
local start = os.clock()
local chunk = assert(load(source, '@' .. path))
io.stderr:write(string.format('compile %.4f\n', os.clock() - start))
local status = io.open('/proc/self/status', 'r')
if status then
  local peak = status:read('a'):match('VmHWM:%s*(%d+)')
  status:close()
  io.stderr:write(string.format('rss %s\n', peak or '0'))
end
if not compileOnly then
  start = os.clock()
  chunk()
  io.stderr:write(string.format('run %.4f\n', os.clock() - start))
end
