def main():
    s = ''
    x = 'ab'
    for i in range(1, 200001):
        s = s + x
    print(s[399998] + s[399999])


main()
