# The baseline of the data-set fill: a list of N two-key dicts built by a
# loop like the script's, walked once for the sum and dropped. Prints
# "fill <seconds>" of processor time.
import sys
import time

n = int(sys.argv[1])
start = time.process_time()
rows = []
for i in range(1, n + 1):
    rows.append({'Id': i, 'Name': 'name' + str(i)})
total = 0
for r in rows:
    total += r['Id']
del rows
print('fill %.6f' % (time.process_time() - start))
if total != n * (n + 1) // 2:
    sys.exit('wrong sum')
