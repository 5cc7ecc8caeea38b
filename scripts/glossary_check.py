#!/usr/bin/env python3
"""Lists the words of type, file, member and widget names that docs/glossary.md lacks.

The names of the program's own code (the layer folders and sim/; not the
tests) are split at their capitals into words: file names, the types that
the code declares (class, struct, enum, using, typedef), the members of
every class, struct and union it declares (fields and methods, of nested and
local ones too; an m_ before and an _ after a name are dropped, so btnRgstr_
gives btn and Rgstr), and the widgets' object names. A word counts as
explained when it is in the English word list (/usr/share/dict/words,
Debian's wamerican), in the glossary's tables (the first column's `Word`
entries, `DSS1` too), or in the small allow-list below. Prints every other
word with a name it came from and exits 1; exits 0 when none is left.

    python3 scripts/glossary_check.py            the check (CI runs it)
    python3 scripts/glossary_check.py --all      every word found, with counts
"""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["platform", "common", "data", "link", "alarm", "chart", "tunelib", "record", "axis", "parameter",
           "position", "monitor", "press", "print", "tuning", "frequency", "app", "sim"]
GLOSSARY = ROOT / "docs" / "glossary.md"
WORDS = pathlib.Path("/usr/share/dict/words")

# Words every programmer reads without a glossary: the usual short forms of
# code and of Qt, units and file formats.
ALLOWED = {
    "app", "args", "ascii", "btn", "buf", "cfg", "cmd", "cpp", "csv", "ctx", "dlg", "fft", "gui",
    "hex", "id", "ids", "io", "ip", "lib", "libs", "msg", "nav", "ok", "pdf", "pid", "pty", "qt",
    "rx", "sim", "tx", "txt", "ui", "utf", "xfer", "yaml", "json", "crc", "lsb", "msb", "rtu",
    "usb", "tcp", "max", "min", "num", "src", "std", "str", "tbl", "tmp", "val", "var", "vs", "init",
    "impl", "info", "pos", "ptr", "calc", "sec", "ms", "hz", "cnt", "idx", "len", "fn", "dir",
    "opt", "opts", "param", "params", "pch", "ctl", "ctrl", "util", "utils", "ack", "nak", "mm",
    "rpm", "cw", "ccw", "png", "hdr", "eof", "abs", "inc", "ref", "req", "res", "resp", "wnd",
    "config", "consts", "desc", "dirs", "eval", "ext", "vals", "colour", "colours", "glyphs", "popup",
    "splitter", "stepper", "unmark", "pacer", "radix", "termios", "modbus", "mdi", "os", "pc",
    "db", "def", "dev", "dll", "fd", "rc", "op", "ctor", "addr", "cmds", "conv", "seq", "rec",
    "reg", "regs", "sel", "seg", "sys", "ver", "freq", "img", "pic", "elem", "geom", "compat",
    "centre", "metres", "dbl", "dont", "dt", "exe", "hist", "horiz", "vert", "mag", "mags", "prev",
    "px", "recs", "relayout", "rescale", "resize", "teardown", "re", "un", "defs",
    "pv",  # IPv4, split as I and Pv
    "arg", "argb", "cv", "mem", "pre", "rect", "recv", "tty", "vec", "analyse", "footer", "inits",
    "invalidations", "leds", "prefetch", "rebase", "remeasure", "replot", "segs", "selectable",
    "timeout", "untransferred",
}

SHORT_ENGLISH = {"at", "by", "do", "go", "if", "in", "is", "it", "no", "of", "on", "or", "to", "up"}

TYPE_DECL = re.compile(
    r"\b(?:class|struct|enum(?:\s+class)?|union)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*[:{;]"
    r"|\busing\s+([A-Za-z_]\w*)\s*="
    r"|\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;")
OBJECT_NAME = re.compile(r"setObjectName\(\s*(?:QStringLiteral\(|QLatin1String\(|QString\()?\s*\"([^\"]+)\"")
QT_CLASS = re.compile(r"^Q[A-Z]")
TYPE_PREFIX = re.compile(r"^[TCSEI](?=[A-Z])")
# Designer-style widget names: a widget kind and a number (Label1, Timer1).
DESIGNER = re.compile(r"^(Timer|Label|Panel|Button|BitBtn|ComboBox|Edit|CheckBox|RadioGroup|RadioButton|"
                      r"ListBox|Memo|PageControl|TabSheet|ProgressBar|Bevel|PopupMenu|MainMenu|Image|"
                      r"ToolBar|GroupBox|StringGrid|SpeedButton|StatusBar)\d+$")


def split_words(name):
    """FooBarBAZQux2 -> Foo Bar BAZ Qux; snake_case is split at _ too."""
    words = []
    for part in re.split(r"[_\d]+", name):
        words += re.findall(r"[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+", part)
    return words


# What the member scan skips: comments, strings and preprocessor lines.
CODE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'
                        r"'(?:\\.|[^'\\\n])*'|^[ \t]*#[^\n]*(?:\\\n[^\n]*)*", re.S | re.M)
TYPE_HEAD = re.compile(r"\b(class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?(:[^;{]*)?$")
ANONYMOUS_HEAD = re.compile(r"\b(?:class|struct|union)$")  # const struct { int a; } table[] = ...
ENUM_HEAD = re.compile(r"\benum\b")
ACCESS = re.compile(r"\b(?:public|private|protected|signals|slots|Q_SIGNALS|Q_SLOTS)\b\s*(?:slots\b\s*)?:(?!:)"
                    r"|\bQ_(?:OBJECT|GADGET)\b|\bQ_[A-Z_]+\s*\([^;]*?\)")
SKIP_STATEMENT = re.compile(r"^\s*(?:using|friend|typedef|static_assert|enum|class|struct|union)\b")
FUNCTION_POINTER = re.compile(r"^[^(]*\(\s*\*\s*([A-Za-z_]\w*)\s*\)\s*\(")
LAST_NAME = re.compile(r"(~?[A-Za-z_]\w*)\s*$")
KEYWORDS = {"operator", "const", "override", "final", "noexcept", "default", "delete", "void", "int", "bool"}


def drop_requires(head):
    """template <...> requires(A && B()) void F(...) -> template <...>  void F(...)"""
    m = re.search(r"\brequires\s*\(", head)
    if not m:
        return head
    depth = 0
    for i in range(m.end() - 1, len(head)):
        depth += {"(": 1, ")": -1}.get(head[i], 0)
        if depth == 0:
            return head[:m.start()] + " " + head[i + 1:]
    return head


def member_names(text):
    """The names of the fields and methods that the classes, structs and
    unions of a file declare (nested and local ones too), as they stand."""
    code = CODE_NOISE.sub(lambda m: "" if m.group(0).startswith(("/", "#")) else '""', text)
    stack = []  # per open brace: the class's name, or None for any other scope
    start = 0
    names = []

    def statement(head, cls):
        head = ACCESS.sub(" ", head)
        if SKIP_STATEMENT.match(head):
            return
        for _ in range(4):  # template arguments, innermost first
            head = re.sub(r"<[^<>;{}]*>", " ", head)
        head = drop_requires(head)
        if "(" in head.split("=", 1)[0]:  # a method, or a pointer to a function: int (*Value)(int) = nullptr
            m = FUNCTION_POINTER.search(head) or LAST_NAME.search(head.split("(", 1)[0])
            if m and not m.group(1).startswith("~") and m.group(1) not in KEYWORDS and m.group(1) != cls:
                names.append(m.group(1))
            return
        # A field, or several: QLabel *lblA = nullptr, *lblB = nullptr;
        head = re.sub(r"\([^()]*\)", " ", head)
        for declarator in head.split(","):
            m = LAST_NAME.search(re.split(r"[=\[{]|(?<!:):(?!:)", declarator, 1)[0])  # not at ::
            if m and m.group(1) not in KEYWORDS and m.group(1) != cls:
                names.append(m.group(1))

    parens = 0  # braces and semicolons within parentheses (a default {}, a lambda) end nothing
    for i, ch in enumerate(code):
        if ch in "()":
            parens = max(0, parens + (1 if ch == "(" else -1))
        if ch not in "{};" or parens:
            continue
        head = code[start:i]
        cls = stack[-1] if stack else None
        if ch == "{":
            t = TYPE_HEAD.search(head.strip())
            anonymous = ANONYMOUS_HEAD.search(head.strip())
            enum = ENUM_HEAD.search(head)
            if cls and head.strip() and not t and not anonymous and not enum:
                statement(head, cls)  # a method defined in its class
            stack.append(None if enum else t.group(2) if t else "{}" if anonymous else None)
        elif ch == "}":
            if stack:
                stack.pop()
        elif cls and head.strip():
            statement(head, cls)
        start = i + 1
    return names


def member_words(name):
    """btnRgstr_ -> btnRgstr; m_edtValue -> edtValue."""
    return re.sub(r"^m_|_+$", "", name)


def source_names():
    """(name, where) of every file, declared type, member and widget object name."""
    files = {}
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                files[path] = path.read_text(encoding="utf-8", errors="replace")
    for path, text in files.items():
        rel = path.relative_to(ROOT).as_posix()
        yield path.stem, rel
        for m in TYPE_DECL.finditer(text):
            name = next(g for g in m.groups() if g)
            if QT_CLASS.match(name):
                continue  # Qt's own classes, declared ahead of use
            # The kind letter before a type's name (TForm, CSeq, SRecord,
            # EKind, IInterface) is the glossary's first entry, not a word.
            yield TYPE_PREFIX.sub("", name), rel
        for m in OBJECT_NAME.finditer(text):
            yield m.group(1), rel
        for name in member_names(text):
            yield member_words(name), rel


def glossary_words():
    """The `Word` entries of the glossary's table rows (first column)."""
    words = set()
    for line in GLOSSARY.read_text(encoding="utf-8").splitlines():
        if line.startswith("|"):
            first = line.split("|")[1]
            for entry in re.findall(r"`([A-Za-z][A-Za-z0-9]*)`", first):
                words.add(entry.lower())
                # A made-up compound (RavEriZevi) explains its parts too.
                words |= {w.lower() for w in split_words(entry)}
    return words


def is_english(word, english):
    """A word of the list; of two letters only the few plain ones (the list
    holds many two-letter abbreviations, which the glossary must explain)."""
    return word in SHORT_ENGLISH if len(word) == 2 else word in english


def main():
    if not WORDS.exists():
        print(f"{WORDS} is missing: scripts/deps.sh installs it (Debian's wamerican)", file=sys.stderr)
        return 2
    english = {w.strip().lower() for w in WORDS.read_text(encoding="utf-8", errors="replace").split()}
    known = glossary_words() if GLOSSARY.exists() else set()
    seen = collections.defaultdict(set)
    for name, where in source_names():
        if DESIGNER.match(name):
            continue  # explained by kind in the glossary's designer section
        for word in split_words(name):
            if len(word) > 1:
                seen[word.lower()].add((name, where))
    if "--all" in sys.argv:
        for word, names in sorted(seen.items(), key=lambda kv: -len(kv[1])):
            tag = "glossary" if word in known else ("english" if is_english(word, english) else "-")
            print(f"{word}\t{len(names)}\t{tag}\t{sorted(names)[0][0]}\t{sorted(names)[0][1]}")
        return 0
    missing = sorted(w for w in seen if not is_english(w, english) and w not in known and w not in ALLOWED)
    for word in missing:
        name, where = sorted(seen[word])[0]
        print(f"{word}: {name} ({where}) and {len(seen[word]) - 1} more")
    if missing:
        print(f"{len(missing)} words of type, file, member or widget names are not explained in "
              f"{GLOSSARY.relative_to(ROOT)}", file=sys.stderr)
        return 1
    print(f"glossary: every word of {len(seen)} in type, file, member and widget names is explained")
    return 0


if __name__ == "__main__":
    sys.exit(main())
