"""C++ sources as the rule checks read them.

scrub() returns a text of the same length and the same line breaks, with comments (and, when
asked, preprocessor directives and the insides of literals) turned into blanks, so that every
offset still names its line. tokens() walks the scrubbed text and says, for each string
literal, what stands around it.
"""
import bisect
import os
import re
import sys

SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def root():
    """The root of the tree a check reads (python-check passes it)."""
    return sys.argv[1]


def sources(root, dirs, skip=()):
    """Relative paths of the C++ files below root/dir for each dir, sorted; a path that starts
    with one of `skip` is left out."""
    found = []
    for d in dirs:
        top = os.path.join(root, d)
        if os.path.isfile(top):
            found.append(d)
            continue
        for base, subdirs, files in os.walk(top):
            subdirs[:] = sorted(s for s in subdirs if not s.startswith("."))
            for f in files:
                if f.endswith(SUFFIXES):
                    found.append(os.path.relpath(os.path.join(base, f), root))
    return sorted(p for p in set(found) if not any(p.startswith(s) for s in skip))


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def _blank(s):
    return re.sub(r"[^\n]", " ", s)


def scrub(text, blank_literals=False, drop_directives=False):
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and drop_directives:
            m = re.match(r"[ \t]*#", text[i:i + 200])
            if m:
                j = i
                while j < n:
                    k = text.find("\n", j)
                    if k < 0:
                        k = n
                    if text[j:k].rstrip().endswith("\\"):
                        j = k + 1
                        continue
                    j = k
                    break
                out.append(_blank(text[i:j]))
                i = j
                continue
        line_start = False
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            k = text.find("\n", i)
            k = n if k < 0 else k
            out.append(_blank(text[i:k]))
            i = k
        elif text.startswith("/*", i):
            k = text.find("*/", i + 2)
            k = n if k < 0 else k + 2
            out.append(_blank(text[i:k]))
            i = k
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            body = text[i:end]
            out.append(_blank(body) if blank_literals else body)
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                out.append(c)  # a digit separator
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            lit = text[i:j]
            out.append(c + _blank(lit[1:-1]) + c if blank_literals and len(lit) >= 2 else lit)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Lines:
    """Line numbers (from 1) and line texts of offsets of a text."""

    def __init__(self, text):
        self.text = text
        self.starts = [0] + [m.end() for m in re.finditer("\n", text)]

    def number(self, offset):
        return bisect.bisect_right(self.starts, offset)

    def line(self, number):
        start = self.starts[number - 1]
        end = self.text.find("\n", start)
        return self.text[start:] if end < 0 else self.text[start:end]


def string_literals(scrubbed):
    """Each plain string literal of a scrubbed text (comments gone, literals kept) as a dict:
    value, start, end, the innermost open bracket around it ('(', '[', '{' or None), the
    nearest significant text before it (an operator character, or a word) and the nearest
    significant character after it."""
    found = []
    stack = []
    i, n = 0, len(scrubbed)
    while i < n:
        c = scrubbed[i]
        if c in "([{":
            stack.append(c)
        elif c in ")]}":
            if stack:
                stack.pop()
        elif c == "'":
            j = i + 1
            while j < n and scrubbed[j] != "'" and scrubbed[j] != "\n":
                j += 2 if scrubbed[j] == "\\" else 1
            i = j + 1
            continue
        elif c == '"':
            j = i + 1
            while j < n and scrubbed[j] != '"' and scrubbed[j] != "\n":
                j += 2 if scrubbed[j] == "\\" else 1
            value = scrubbed[i + 1:j]
            b = i
            while b > 0 and scrubbed[b - 1].isspace():
                b -= 1
            before = scrubbed[max(0, b - 64):b]
            m = re.search(r"([A-Za-z_][A-Za-z_0-9]*|==|!=|<=|>=|\|\||&&|::|[^\sA-Za-z_0-9])$", before)
            prev = m.group(1) if m else ""
            a = j + 1
            while a < n and scrubbed[a].isspace():
                a += 1
            after = scrubbed[a:a + 2]
            found.append({
                "value": value, "start": i, "end": j + 1,
                "bracket": stack[-1] if stack else None,
                "prev": prev, "next": after[:2] if after[:2] in ("==", "!=") else after[:1],
            })
            i = j + 1
            continue
        i += 1
    return found


def report(name, why, hits):
    """Prints the hits (path, line number, line text) under the rule's name; returns the exit
    status of the check."""
    seen = set()
    hits = [h for h in hits if (h[0], h[1]) not in seen and not seen.add((h[0], h[1]))]
    if not hits:
        print("%s: ok" % name)
        return 0
    print("%s: %s" % (name, why))
    for path, number, text in hits:
        print("  %s:%d: %s" % (path, number, text.strip()))
    print("%s: FAILED" % name)
    return 1


def matching(text, open_at):
    """Offset just past the bracket that closes the one at open_at (or the end of the text)."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    opening = text[open_at]
    closing = pairs[opening]
    depth = 0
    for k in range(open_at, len(text)):
        if text[k] == opening:
            depth += 1
        elif text[k] == closing:
            depth -= 1
            if depth == 0:
                return k + 1
    return len(text)
