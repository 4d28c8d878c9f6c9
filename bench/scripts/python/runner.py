# Compiles and runs one Python file, timing the two phases in process CPU
# time: "compile <seconds>" and "run <seconds>" on standard error, with
# "rss <kilobytes>", the peak resident memory up to the end of the compilation.
import resource
import sys
import time

path = sys.argv[1]
compile_only = '--compile-only' in sys.argv[2:]
with open(path, encoding='utf-8') as f:
    source = f.read()
start = time.process_time()
code = compile(source, path, 'exec')
print('compile %.4f' % (time.process_time() - start), file=sys.stderr)
print('rss %d' % resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, file=sys.stderr)
if not compile_only:
    start = time.process_time()
    exec(code, {'__name__': '__main__'})
    print('run %.4f' % (time.process_time() - start), file=sys.stderr)
