from bisect import bisect_left


def main():
    lines = []
    for i in range(0, 200000):
        lines.append('item%06d' % ((i * 7919) % 200000))
    lines.sort()
    hits = 0
    for i in range(0, 100000):
        key = 'item%06d' % (i * 3)
        at = bisect_left(lines, key)
        if at < len(lines) and lines[at] == key:
            hits = hits + 1
    joined = '\n'.join(lines) + '\n'
    print('%d %d %s %s' % (hits, len(joined), lines[0], lines[-1]))


main()
