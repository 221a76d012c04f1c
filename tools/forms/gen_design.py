#!/usr/bin/env python3
"""Generates a form's design table (C++) from its layout sheet.

Usage: gen_design.py <layout.txt> <output.cpp> <function> <form name> <kind> <form code> <caption> <help id> [header]

One sheet can give several forms: its @variants table holds a row per kind (see change_design.txt).

The layout sheet keeps the caption tables exactly as written on the paper form's layout sheets
(runs of blanks inside captions survive); see the comment at the top of newtab_design.txt.
"""
import os
import re
import sys

KINDS = {
    "label": "Label", "text": "TextBox", "combo": "ComboBox", "listbox": "ListBox",
    "option": "Option", "check": "CheckBox", "frame": "Frame", "line": "Line",
    "rect": "Rectangle", "grid": "Grid", "button": "Button", "picture": "Picture", "tree": "TreeView",
}
DATA_FONT = ("宋体", 10.5)


def cpp_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        else:
            out.append(ch)
    return 'QStringLiteral("' + "".join(out) + '")'


def parse_box(text):
    m = re.fullmatch(r"\s*(-?\d+),\s*(-?\d+),\s*(\d+)\s*×\s*(\d+)\s*", text)
    if not m:
        raise ValueError("bad box: %r" % text)
    return tuple(int(v) for v in m.groups())


def unquote(text):
    text = text.strip()
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        return text[1:-1]
    return text


def table_cells(line):
    # A markdown row "| a | b | c |": the cells between the outer bars, one blank of padding removed
    # on each side only, so that the quoted captions keep every blank they hold.
    assert line.startswith("|") and line.rstrip().endswith("|"), line
    inner = line.rstrip()[1:-1]
    return [c[1:-1] if c.startswith(" ") and c.endswith(" ") else c.strip() for c in inner.split("|")]


def control_name(cell):
    m = re.fullmatch(r"`(\w+)\((\d+)\)`", cell.strip())
    if m:
        return m.group(1), int(m.group(2))
    m = re.fullmatch(r"`(\w+)`", cell.strip())
    return m.group(1), -1


def parse_font(text):
    """'宋体 10.5', '黑体 9 bold', 'page default' -> (name, size, bold, centred)."""
    text = text.strip()
    centred = False
    if text.endswith(", centred"):
        centred = True
        text = text[: -len(", centred")]
    if text == "page default":
        return "", 0, False, centred
    parts = text.split()
    bold = len(parts) > 2 and parts[2] == "bold"
    return parts[0], float(parts[1]), bold, centred


class Control:
    def __init__(self, array, index, page, kind):
        self.array, self.index, self.page, self.kind = array, index, page, kind
        self.box = (0, 0, 0, 0)
        self.caption = self.label = self.tag = self.font = self.container = ""
        self.size = 0.0
        self.align = "Left"
        self.flags = []
        self.dict = 0
        self.maxlen = 0
        self.back = -1
        self.fore = -1

    def cpp(self):
        f = " | ".join(self.flags) if self.flags else "FlagNone"
        return (
            "    add(d, %s, %d, %d, ControlKind::%s, %d, %d, %d, %d, %s, %s, %s, %s, %s, Align::%s, %s, %d, %d, %d, %s%s);"
            % (cpp_string(self.array), self.index, self.page, self.kind, *self.box, cpp_string(self.caption),
               cpp_string(self.label), cpp_string(self.tag), cpp_string(self.font), repr(float(self.size)),
               self.align, f, self.dict, self.maxlen, self.back, cpp_string(self.container),
               "" if self.fore < 0 else ", 0x%06X" % self.fore)
        )


def parse_rules(text, page, counter):
    """'Horizontal rules (y: x from–to): y 570: x 210–7977; ... Vertical rules (x: y from–to): ...'."""
    lines = []
    for part, horizontal in ((text.split("Vertical rules")[0], True),
                             (text.split("Vertical rules")[1] if "Vertical rules" in text else "", False)):
        body = part.split("):", 1)[1] if "):" in part else ""
        for item in body.split(";"):
            item = item.strip().rstrip(".").strip()
            if not item:
                continue
            m = re.fullmatch(r"[xy] (\d+): [xy] (.+)", item)
            if not m:
                raise ValueError("bad rule: %r" % item)
            at = int(m.group(1))
            for rng in m.group(2).split(","):
                a, b = (int(v) for v in rng.strip().split("–"))
                c = Control("Line", counter[0], page, "Line")
                counter[0] += 1
                c.box = (a, at, b - a, 0) if horizontal else (at, a, 0, b - a)
                lines.append(c)
    return lines


FLAG_WORDS = {
    "multiline": "FlagMultiLine", "locked": "FlagLocked", "disabled": "FlagDisabled",
    "hidden": "FlagHiddenOnScreen", "checked": "FlagChecked", "date": "FlagDate",
    "transparent": "FlagTransparent", "vscroll": "FlagVScroll",
    "editable": "FlagEditable", "bold": "FlagBold", "underline": "FlagUnderline",
    "noprinttext": "FlagPrintsNoText",
}


def apply_flags(c, flags):
    """Applies a comma list of flag words to a control; a word led by '-' removes that flag."""
    for flag in filter(None, (f.strip() for f in flags.split(","))):
        if flag.startswith("-"):
            word = FLAG_WORDS[flag[1:]]
            if word in c.flags:
                c.flags.remove(word)
            continue
        name, _, value = flag.partition("=")
        if name == "font":
            if value == "page":
                c.font, c.size = "", 0
            else:
                c.font, size = value.split(";")
                c.size = float(size)
        elif name in ("bg", "fg"):
            r, g, b = (int(v) for v in value.split(";"))
            if name == "bg":
                c.back = (r << 16) | (g << 8) | b
            else:
                c.fore = (r << 16) | (g << 8) | b
        elif name == "dict":
            c.dict = int(value)
        elif name == "max":
            c.maxlen = int(value)
        elif name == "container":
            c.container = value
        elif name == "centred":
            c.align = "Center"
        elif FLAG_WORDS[name] not in c.flags:
            c.flags.append(FLAG_WORDS[name])


def control_names(cell):
    """'`A(1)` `B`' -> [("A", 1), ("B", -1)]."""
    return [control_name(m) for m in re.findall(r"`\w+(?:\(\d+\))?`", cell)]


def find_control(controls, array, index):
    for c in controls:
        if c.array == array and c.index == index:
            return c
    raise ValueError("no control %s(%d)" % (array, index))


class Sheet:
    def __init__(self):
        self.pages = []
        self.controls = []
        self.sets = []        # (controls cell, flags) applied to every variant
        self.variants = []    # header cells, then one row of cells per variant
        self.line_counter, self.shape_counter = [0], [0]


def read_sheet(path, sheet, page_map=None):
    """Reads a layout sheet into `sheet`. With a page map (included sheet) only the sections of the
    mapped pages are read, their page numbers mapped; its pages, sets and variants are not."""
    section, page = None, None
    with open(path, encoding="utf-8") as fh:
        for raw in fh:
            line = raw.rstrip("\n")
            if line.startswith("#") or not line.strip():
                continue
            if line.startswith("@"):
                parts = line[1:].split()
                section = parts[0]
                if section == "include":
                    if page_map is not None:
                        raise ValueError("nested include: %r" % line)
                    mapping = {}
                    for item in parts[2:]:
                        a, _, b = item.partition(">")
                        mapping[int(a)] = int(b or a)
                    read_sheet(os.path.join(os.path.dirname(path), parts[1]), sheet, mapping)
                    section = None
                    continue
                page = int(parts[1]) if len(parts) > 1 else None
                if page_map is not None:
                    page = page_map.get(page)
                continue
            if page_map is not None and (section in ("pages", "set", "variants") or page is None):
                continue
            if section == "pages":
                cells = line.split("|")
                key, tab, background, tag = cells[:4]
                tab_place = int(cells[4]) if len(cells) > 4 and cells[4].strip() else -1
                text_only = len(cells) > 5 and cells[5].strip() == "text"
                sheet.pages.append([key, tab, background, tag, tab_place, text_only])
            elif section == "set":
                cells = table_cells(line)
                sheet.sets.append((cells[0], cells[1]))
            elif section == "variants":
                cells = table_cells(line)
                if not cells[0].startswith("---"):
                    sheet.variants.append(cells)
            elif section in ("captions", "notes"):
                cells = table_cells(line)
                if cells[0].startswith("---") or cells[0] in ("label", "control"):
                    continue
                array, index = control_name(cells[0])
                c = Control(array, index, page, "Label")
                c.caption = unquote(cells[1])
                c.box = parse_box(cells[2])
                if section == "notes":
                    name, size, bold, centred = parse_font(cells[3])
                    c.align = "Center" if centred else "Left"
                else:
                    c.align = "Center" if cells[3].strip() == "centre" else "Left"
                    name, size, bold, _ = parse_font(cells[4])
                    c.tag = unquote(cells[5])
                    if cells[6].strip() == "hidden on screen":
                        c.flags.append("FlagHiddenOnScreen")
                c.font, c.size = name, size
                c.flags.append("FlagTransparent")
                if bold:
                    c.flags.append("FlagBold")
                sheet.controls.append(c)
            elif section == "rules":
                sheet.controls.extend(parse_rules(line, page, sheet.line_counter))
            elif section == "frame":
                box, tag = line.split("|")
                c = Control("Shape", sheet.shape_counter[0], page, "Rectangle")
                sheet.shape_counter[0] += 1
                c.box = parse_box(box)
                c.tag = tag
                sheet.controls.append(c)
            elif section == "controls":
                array, index, kind_word, box, label, tag, flags, cap = line.split("|")
                c = Control(array, int(index) if index else -1, page, KINDS[kind_word])
                c.box = parse_box(box)
                c.label, c.tag, c.caption = label, tag, cap
                if kind_word in ("text", "combo", "label"):
                    c.font, c.size = DATA_FONT
                apply_flags(c, flags)
                if kind_word == "text":
                    c.flags.append("FlagBorderless")
                sheet.controls.append(c)
            else:
                raise ValueError("line outside a section: %r" % line)


def apply_variant(sheet, kind):
    """The @set rows, then the @variants row of the kind: a 'tab `Key`' column sets that page's tab
    caption, every other column applies the flags of its heading to the controls listed in it."""
    for names, flags in sheet.sets:
        for array, index in control_names(names):
            apply_flags(find_control(sheet.controls, array, index), flags)
    if not sheet.variants:
        return
    header, rows = sheet.variants[0], sheet.variants[1:]
    row = next((r for r in rows if r[0].strip() == str(kind)), None)
    if row is None:
        raise ValueError("no variant for kind %s" % kind)
    for heading, cell in zip(header[1:], row[1:]):
        m = re.fullmatch(r"\s*tab `(\w+)`\s*", heading)
        if m:
            page = next(p for p in sheet.pages if p[0] == m.group(1))
            page[1] = unquote(cell)
            continue
        for array, index in control_names(cell):
            apply_flags(find_control(sheet.controls, array, index), heading.strip())


def main(argv):
    src, out, function, form_name, kind, form_code, caption, help_id = argv[1:9]
    header = argv[9] if len(argv) > 9 else function
    sheet = Sheet()
    read_sheet(src, sheet)
    apply_variant(sheet, kind)
    pages, controls = sheet.pages, sheet.controls

    # Controls first in page order, then by the order of the sheet, so the design reads page by page.
    controls.sort(key=lambda c: c.page)

    out_lines = [
        "// Generated by tools/forms/gen_design.py from tools/forms/%s. Do not edit by hand." % src.split("/")[-1],
        "#include \"forms/%s.h\"" % header,
        "",
        "#include \"forms/DesignRows.h\"",
        "",
        "namespace {",
        "using forms::add;",
        "",
        "FormDesign build()",
        "{",
        "    FormDesign d;",
        "    d.formName = %s;" % cpp_string(form_name),
        "    d.kind = %s;" % kind,
        "    d.formCode = %s;" % form_code,
        "    d.caption = %s;" % cpp_string(caption),
        "    d.helpContextId = %s;" % help_id,
        "    d.defaultFontName = QStringLiteral(\"宋体\");",
        "    d.defaultFontSize = 9;",
    ]
    for key, tab, background, tag, tab_place, text_only in pages:
        out_lines.append("    {")
        out_lines.append("        PageDesign p;")
        out_lines.append("        p.key = %s;" % cpp_string(key))
        out_lines.append("        p.caption = %s;" % cpp_string(tab))
        out_lines.append("        p.background = %s;" % cpp_string(background))
        out_lines.append("        p.tag = %s;" % cpp_string(tag))
        if background:
            style, rgb = background.split()
            r, g, b = (int(v) for v in rgb.split(";"))
            out_lines.append("        p.gradient = PageDesign::Gradient::%s;"
                             % ("TopToBottom" if style == "vgradient" else "LeftToRight"))
            out_lines.append("        p.gradientEnd = 0x%06X;" % ((r << 16) | (g << 8) | b))
        m = re.fullmatch(r"\((\d+),(\d+)\)-\((\d+),(\d+)\)", tag)
        if m and not text_only:
            out_lines.append("        p.sketchLeft = %s;" % m.group(1))
            out_lines.append("        p.sketchTop = %s;" % m.group(2))
            out_lines.append("        p.sketchRight = %s;" % m.group(3))
            out_lines.append("        p.sketchBottom = %s;" % m.group(4))
        if tab_place >= 0:
            out_lines.append("        p.tabPosition = %d;" % tab_place)
        out_lines.append("        d.pages.append(p);")
        out_lines.append("    }")
    for c in controls:
        out_lines.append(c.cpp())
    out_lines += [
        "    return d;",
        "}",
        "}  // namespace",
        "",
        "const FormDesign& %s()" % function,
        "{",
        "    static const FormDesign design = build();",
        "    return design;",
        "}",
        "",
    ]
    with open(out, "w", encoding="utf-8", newline="\n") as fh:
        fh.write("\n".join(out_lines))


if __name__ == "__main__":
    main(sys.argv)
