#!/usr/bin/env python3
"""Writes a flat chain of N "else if" branches in one syntax: the variable is
N - 1, so the last tested branch is the one taken and logs "bN-1".

    gen_chain.py SYNTAX N FILE    (SYNTAX: pascal, cpp, js, basic)

Files for the syntaxes other than PascalScript start with a #language line,
so that any host that compiles PascalScript compiles them."""
import sys

syntax, n, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
out = []
if syntax == "pascal":
    out.append("var x: Integer;\nbegin\n  x := %d;\n  if x = 0 then Log('b0')\n" % (n - 1))
    out += ["  else if x = %d then Log('b%d')\n" % (i, i) for i in range(1, n)]
    out.append("  else Log('none');\nend.\n")
elif syntax == "cpp":
    out.append("#language C++Script\nint x;\n{\n  x = %d;\n  if (x == 0) Log(\"b0\");\n" % (n - 1))
    out += ["  else if (x == %d) Log(\"b%d\");\n" % (i, i) for i in range(1, n)]
    out.append("  else Log(\"none\");\n}\n")
elif syntax == "js":
    out.append("#language JScript\nvar x = %d;\nif (x == 0) Log(\"b0\");\n" % (n - 1))
    out += ["else if (x == %d) Log(\"b%d\");\n" % (i, i) for i in range(1, n)]
    out.append("else Log(\"none\");\n")
elif syntax == "basic":
    out.append("#language BasicScript\nDim x\nx = %d\nIf x = 0 Then\n  Log(\"b0\")\n" % (n - 1))
    out += ["ElseIf x = %d Then\n  Log(\"b%d\")\n" % (i, i) for i in range(1, n)]
    out.append("Else\n  Log(\"none\")\nEnd If\n")
else:
    sys.exit("unknown syntax " + syntax)
with open(path, "w") as f:
    f.write("".join(out))
