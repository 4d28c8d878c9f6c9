# The baseline of building a text: s += 'x' N times in a function, as a
# script's Result. Prints "texts <seconds>" of processor time.
import sys
import time


def build(n):
    s = ''
    for _ in range(n):
        s += 'x'
    return s


n = int(sys.argv[1])
start = time.process_time()
s = build(n)
print('texts %.6f' % (time.process_time() - start))
if len(s) != n:
    sys.exit('wrong length')
