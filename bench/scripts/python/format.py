def main():
    total = 0
    s = ''
    for i in range(1, 1000001):
        s = '%d:%s' % (i, str(i * 3)) + '/' + str(i % 7)
        total = total + len(s)
    print('%d %s' % (total, s))


main()
