# The baseline of filling an array: a list of N + 1 elements set one by one,
# then a text of N pieces built and put in its last element (built in a
# local: CPython's a[n] = a[n] + 'x' copies the text every time). Prints
# "fill <seconds>" of processor time.
import sys
import time

n = int(sys.argv[1])
start = time.process_time()
a = [None] * (n + 1)
for i in range(n):
    a[i] = i
s = ''
for i in range(n):
    s = s + 'x'
a[n] = s
print('fill %.6f' % (time.process_time() - start))
if len(a[n]) != n:
    sys.exit('wrong array')
