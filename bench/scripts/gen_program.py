#!/usr/bin/env python3
"""Writes the programs of the compile benchmarks, each the same in
PascalScript, Python and Lua: big.* has FUNCTIONS functions of loops,
branches, arithmetic and calls and a main block calling the last one (the
PascalScript text has 20,000 lines); flat<N>.* has one main block of N
assignments (600,000 of them make an 8.4 MB PascalScript text)."""
import sys

FUNCTIONS = 1000


def pascal(n):
    call = ' + F%d(1, 2)' % (n - 1) if n > 0 else ''
    return '''function F%(n)d(A: Integer; B: Integer): Integer;
var
  I, S: Integer;
  T: String;
begin
  S := 0;
  T := 'x';
  for I := A to B do
  begin
    if I mod 2 = 0 then
      S := S + I * 3
    else
      S := S - I div 2;
    T := T + 'y';
  end;
  while S > 100 do
    S := S - 7;
  Result := S%(call)s;
end;

''' % {'n': n, 'call': call}


def python(n):
    call = ' + f%d(1, 2)' % (n - 1) if n > 0 else ''
    return '''def f%(n)d(a, b):
    s = 0
    t = 'x'
    for i in range(a, b + 1):
        if i %% 2 == 0:
            s = s + i * 3
        else:
            s = s - i // 2
        t = t + 'y'
    while s > 100:
        s = s - 7
    return s%(call)s

''' % {'n': n, 'call': call}


def lua(n):
    call = ' + f%d(1, 2)' % (n - 1) if n > 0 else ''
    return '''local function f%(n)d(a, b)
  local s = 0
  local t = 'x'
  for i = a, b do
    if i %% 2 == 0 then
      s = s + i * 3
    else
      s = s - i // 2
    end
    t = t .. 'y'
  end
  while s > 100 do
    s = s - 7
  end
  return s%(call)s
end
''' % {'n': n, 'call': call}


def main(out_dir):
    last = FUNCTIONS - 1
    with open(out_dir + '/big.qlavpas', 'w') as f:
        for n in range(FUNCTIONS):
            f.write(pascal(n))
        f.write('var\n  V: Variant;\nbegin\n  V := F%d(1, 10);\n  Log(V);\nend.\n' % last)
    with open(out_dir + '/big.py', 'w') as f:
        for n in range(FUNCTIONS):
            f.write(python(n))
        f.write('print(f%d(1, 10))\n' % last)
    with open(out_dir + '/big.lua', 'w') as f:
        # Lua allows 200 locals per function: the functions go into a table
        # of upvalue-free globals instead.
        for n in range(FUNCTIONS):
            f.write(lua(n).replace('local function f', 'function f'))
        f.write('print(f%d(1, 10))\n' % last)


def flat(out_dir, statements):
    """A main block of `statements` lines, all but two of them S := S + k."""
    body = statements - 2
    with open('%s/flat%d.qlavpas' % (out_dir, statements), 'w') as f:
        f.write('var\n  S: Integer;\nbegin\n  S := 0;\n')
        f.writelines('  S := S + %d;\n' % (i % 10) for i in range(body))
        f.write('  Log(IntToStr(S));\nend.\n')
    with open('%s/flat%d.py' % (out_dir, statements), 'w') as f:
        f.write('s = 0\n')
        f.writelines('s = s + %d\n' % (i % 10) for i in range(body))
        f.write('print(s)\n')
    with open('%s/flat%d.lua' % (out_dir, statements), 'w') as f:
        f.write('local s = 0\n')
        f.writelines('s = s + %d\n' % (i % 10) for i in range(body))
        f.write('print(s)\n')


if __name__ == '__main__':
    main(sys.argv[1])
    for n in sys.argv[2:]:
        flat(sys.argv[1], int(n))
