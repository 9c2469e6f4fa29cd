#!/usr/bin/env python3
"""The resource compiler: reads a resource script (.rc) and writes the C++
tables of platform/resources/resource_tables.h, exported under the symbol
ZyvoResourceDirectory, or prints what the script compiles to (--dump).

The script language is the subset of the platform's resource scripts that the
project uses:

  #include "file"              another script or header, relative to this file
  #define NAME value           a name for a number (ids, styles)
  #pragma once                 (in headers shared with C++: include once)

  STRINGTABLE BEGIN id, "text" ... END
  id DIALOGEX x, y, width, height
     STYLE expr | EXSTYLE expr | CAPTION "text" | FONT size, "name"[, weight[, italic[, charset]]]
  BEGIN controls END
  id MENU BEGIN POPUP "text" BEGIN MENUITEM "text", id[, GRAYED ...] | MENUITEM SEPARATOR END END
  id TYPE "file"               the file's bytes as a binary resource of that type (ANIMATION, ICON, ...)

BEGIN/END and { } are the same. Controls:

  LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX,
  RADIOBUTTON, AUTORADIOBUTTON, GROUPBOX   "text", id, x, y, width, height[, style[, exstyle]]
  EDITTEXT                                 id, x, y, width, height[, style[, exstyle]]
  ICON                                     icon, id, x, y[, width, height[, style[, exstyle]]]
  CONTROL                                  "text", id, class, style, x, y, width, height[, exstyle]

Styles combine as the platform's compiler does: a control gets WS_CHILD,
WS_VISIBLE and its kind's default style, the script's terms are added to that
and "NOT term" removes one; a dialog's STYLE replaces the default
(WS_POPUP | WS_BORDER | WS_SYSMENU), CAPTION adds WS_CAPTION and FONT adds
DS_SETFONT. Strings take the escapes \\r \\n \\t \\a \\\\ \\" \\ooo (octal)
\\xhhhh (hex) and "" for a quote; adjacent strings are joined. Sources are
UTF-8. Errors are reported as FILE:LINE: error: MESSAGE, with exit status 1.
"""

import argparse
import dataclasses
import os
import re
import sys


class RcError(Exception):
    pass


# ---------------------------------------------------------------- names

STYLE_NAMES = {
    # window styles
    'WS_OVERLAPPED': 0x00000000, 'WS_POPUP': 0x80000000, 'WS_CHILD': 0x40000000,
    'WS_MINIMIZE': 0x20000000, 'WS_VISIBLE': 0x10000000, 'WS_DISABLED': 0x08000000,
    'WS_CLIPSIBLINGS': 0x04000000, 'WS_CLIPCHILDREN': 0x02000000, 'WS_MAXIMIZE': 0x01000000,
    'WS_CAPTION': 0x00C00000, 'WS_BORDER': 0x00800000, 'WS_DLGFRAME': 0x00400000,
    'WS_VSCROLL': 0x00200000, 'WS_HSCROLL': 0x00100000, 'WS_SYSMENU': 0x00080000,
    'WS_THICKFRAME': 0x00040000, 'WS_SIZEBOX': 0x00040000, 'WS_GROUP': 0x00020000,
    'WS_TABSTOP': 0x00010000, 'WS_MINIMIZEBOX': 0x00020000, 'WS_MAXIMIZEBOX': 0x00010000,
    # extended window styles
    'WS_EX_DLGMODALFRAME': 0x00000001, 'WS_EX_NOPARENTNOTIFY': 0x00000004, 'WS_EX_TOPMOST': 0x00000008,
    'WS_EX_ACCEPTFILES': 0x00000010, 'WS_EX_TRANSPARENT': 0x00000020, 'WS_EX_TOOLWINDOW': 0x00000080,
    'WS_EX_WINDOWEDGE': 0x00000100, 'WS_EX_CLIENTEDGE': 0x00000200, 'WS_EX_CONTEXTHELP': 0x00000400,
    'WS_EX_RIGHT': 0x00001000, 'WS_EX_RTLREADING': 0x00002000, 'WS_EX_LEFTSCROLLBAR': 0x00004000,
    'WS_EX_CONTROLPARENT': 0x00010000, 'WS_EX_STATICEDGE': 0x00020000, 'WS_EX_APPWINDOW': 0x00040000,
    'WS_EX_LAYOUTRTL': 0x00400000,
    # dialog styles
    'DS_ABSALIGN': 0x0001, 'DS_SYSMODAL': 0x0002, 'DS_3DLOOK': 0x0004, 'DS_FIXEDSYS': 0x0008,
    'DS_NOFAILCREATE': 0x0010, 'DS_LOCALEDIT': 0x0020, 'DS_SETFONT': 0x0040, 'DS_MODALFRAME': 0x0080,
    'DS_NOIDLEMSG': 0x0100, 'DS_SETFOREGROUND': 0x0200, 'DS_CONTROL': 0x0400, 'DS_CENTER': 0x0800,
    'DS_CENTERMOUSE': 0x1000, 'DS_CONTEXTHELP': 0x2000, 'DS_SHELLFONT': 0x0048,
    # edit styles
    'ES_LEFT': 0x0000, 'ES_CENTER': 0x0001, 'ES_RIGHT': 0x0002, 'ES_MULTILINE': 0x0004,
    'ES_UPPERCASE': 0x0008, 'ES_LOWERCASE': 0x0010, 'ES_PASSWORD': 0x0020, 'ES_AUTOVSCROLL': 0x0040,
    'ES_AUTOHSCROLL': 0x0080, 'ES_NOHIDESEL': 0x0100, 'ES_OEMCONVERT': 0x0400, 'ES_READONLY': 0x0800,
    'ES_WANTRETURN': 0x1000, 'ES_NUMBER': 0x2000,
    # button styles
    'BS_PUSHBUTTON': 0x0000, 'BS_DEFPUSHBUTTON': 0x0001, 'BS_CHECKBOX': 0x0002, 'BS_AUTOCHECKBOX': 0x0003,
    'BS_RADIOBUTTON': 0x0004, 'BS_3STATE': 0x0005, 'BS_AUTO3STATE': 0x0006, 'BS_GROUPBOX': 0x0007,
    'BS_USERBUTTON': 0x0008, 'BS_AUTORADIOBUTTON': 0x0009, 'BS_PUSHBOX': 0x000A, 'BS_OWNERDRAW': 0x000B,
    'BS_TEXT': 0x0000, 'BS_LEFTTEXT': 0x0020, 'BS_RIGHTBUTTON': 0x0020, 'BS_ICON': 0x0040,
    'BS_BITMAP': 0x0080, 'BS_LEFT': 0x0100, 'BS_RIGHT': 0x0200, 'BS_CENTER': 0x0300, 'BS_TOP': 0x0400,
    'BS_BOTTOM': 0x0800, 'BS_VCENTER': 0x0C00, 'BS_PUSHLIKE': 0x1000, 'BS_MULTILINE': 0x2000,
    'BS_NOTIFY': 0x4000, 'BS_FLAT': 0x8000,
    # static styles
    'SS_LEFT': 0x0000, 'SS_CENTER': 0x0001, 'SS_RIGHT': 0x0002, 'SS_ICON': 0x0003, 'SS_BLACKRECT': 0x0004,
    'SS_GRAYRECT': 0x0005, 'SS_WHITERECT': 0x0006, 'SS_BLACKFRAME': 0x0007, 'SS_GRAYFRAME': 0x0008,
    'SS_WHITEFRAME': 0x0009, 'SS_USERITEM': 0x000A, 'SS_SIMPLE': 0x000B, 'SS_LEFTNOWORDWRAP': 0x000C,
    'SS_OWNERDRAW': 0x000D, 'SS_BITMAP': 0x000E, 'SS_ENHMETAFILE': 0x000F, 'SS_ETCHEDHORZ': 0x0010,
    'SS_ETCHEDVERT': 0x0011, 'SS_ETCHEDFRAME': 0x0012, 'SS_NOPREFIX': 0x0080, 'SS_NOTIFY': 0x0100,
    'SS_CENTERIMAGE': 0x0200, 'SS_RIGHTJUST': 0x0400, 'SS_REALSIZEIMAGE': 0x0800, 'SS_SUNKEN': 0x1000,
    'SS_ENDELLIPSIS': 0x4000, 'SS_PATHELLIPSIS': 0x8000, 'SS_WORDELLIPSIS': 0xC000,
    # animation, progress bar and list view styles
    'ACS_CENTER': 0x0001, 'ACS_TRANSPARENT': 0x0002, 'ACS_AUTOPLAY': 0x0004, 'ACS_TIMER': 0x0008,
    'PBS_SMOOTH': 0x0001, 'PBS_VERTICAL': 0x0004, 'PBS_MARQUEE': 0x0008,
    'LVS_ICON': 0x0000, 'LVS_REPORT': 0x0001, 'LVS_SMALLICON': 0x0002, 'LVS_LIST': 0x0003,
    'LVS_SINGLESEL': 0x0004, 'LVS_SHOWSELALWAYS': 0x0008, 'LVS_SORTASCENDING': 0x0010,
    'LVS_SORTDESCENDING': 0x0020, 'LVS_SHAREIMAGELISTS': 0x0040, 'LVS_NOLABELWRAP': 0x0080,
    'LVS_AUTOARRANGE': 0x0100, 'LVS_EDITLABELS': 0x0200, 'LVS_OWNERDRAWFIXED': 0x0400,
    'LVS_ALIGNLEFT': 0x0800, 'LVS_OWNERDATA': 0x1000, 'LVS_NOSCROLL': 0x2000,
    'LVS_NOCOLUMNHEADER': 0x4000, 'LVS_NOSORTHEADER': 0x8000,
}

# Names every script knows, as the platform's resource header defines them.
BUILTIN_NAMES = dict(STYLE_NAMES, IDOK=1, IDCANCEL=2, IDABORT=3, IDRETRY=4, IDIGNORE=5, IDYES=6, IDNO=7,
                     IDC_STATIC=-1)

WS_CHILD_VISIBLE = STYLE_NAMES['WS_CHILD'] | STYLE_NAMES['WS_VISIBLE']
DIALOG_DEFAULT_STYLE = STYLE_NAMES['WS_POPUP'] | STYLE_NAMES['WS_BORDER'] | STYLE_NAMES['WS_SYSMENU']

# Predefined window classes that CONTROL may name without quotes.
PREDEFINED_CLASSES = {'BUTTON': 'Button', 'EDIT': 'Edit', 'STATIC': 'Static', 'LISTBOX': 'ListBox',
                      'SCROLLBAR': 'ScrollBar', 'COMBOBOX': 'ComboBox'}


@dataclasses.dataclass(frozen=True)
class ControlKind:
    class_name: str
    default_style: int
    first: str  # 'text' (a string), 'icon' (a string or number) or 'none'


def _kind(class_name, *styles, first='text'):
    value = 0
    for s in styles:
        value |= STYLE_NAMES[s]
    return ControlKind(class_name, value, first)


CONTROL_KINDS = {
    'LTEXT': _kind('Static', 'SS_LEFT', 'WS_GROUP'),
    'RTEXT': _kind('Static', 'SS_RIGHT', 'WS_GROUP'),
    'CTEXT': _kind('Static', 'SS_CENTER', 'WS_GROUP'),
    'ICON': _kind('Static', 'SS_ICON', first='icon'),
    'EDITTEXT': _kind('Edit', 'ES_LEFT', 'WS_BORDER', 'WS_TABSTOP', first='none'),
    'PUSHBUTTON': _kind('Button', 'BS_PUSHBUTTON', 'WS_TABSTOP'),
    'DEFPUSHBUTTON': _kind('Button', 'BS_DEFPUSHBUTTON', 'WS_TABSTOP'),
    'CHECKBOX': _kind('Button', 'BS_CHECKBOX', 'WS_TABSTOP'),
    'AUTOCHECKBOX': _kind('Button', 'BS_AUTOCHECKBOX', 'WS_TABSTOP'),
    'RADIOBUTTON': _kind('Button', 'BS_RADIOBUTTON', 'WS_TABSTOP'),
    'AUTORADIOBUTTON': _kind('Button', 'BS_AUTORADIOBUTTON', 'WS_TABSTOP'),
    'GROUPBOX': _kind('Button', 'BS_GROUPBOX'),
}

MENU_OPTIONS = {'GRAYED': 0x0001, 'INACTIVE': 0x0002, 'CHECKED': 0x0008, 'MENUBARBREAK': 0x0020,
                'MENUBREAK': 0x0040, 'HELP': 0x4000}
MF_POPUP = 0x0010
MF_SEPARATOR = 0x0800

RESERVED_TYPES = {'STRINGTABLE', 'DIALOGEX', 'MENU', 'BEGIN', 'END'}

# ---------------------------------------------------------------- model


@dataclasses.dataclass
class Control:
    id: int
    class_name: str
    text: str
    style: int
    ex_style: int
    rect: tuple


@dataclasses.dataclass
class Dialog:
    id: int
    rect: tuple
    style: int = DIALOG_DEFAULT_STYLE
    ex_style: int = 0
    caption: str = ''
    font: tuple = None  # (size, name, weight, italic, charset)
    controls: list = dataclasses.field(default_factory=list)


@dataclasses.dataclass
class MenuItem:
    text: str
    id: int
    flags: int
    items: list = None  # a pop-up's items


@dataclasses.dataclass
class Menu:
    id: int
    items: list


@dataclasses.dataclass
class Binary:
    type: str
    id: int
    data: bytes


@dataclasses.dataclass
class Resources:
    strings: dict = dataclasses.field(default_factory=dict)   # id -> text
    dialogs: dict = dataclasses.field(default_factory=dict)   # id -> Dialog
    menus: dict = dataclasses.field(default_factory=dict)     # id -> Menu
    binaries: dict = dataclasses.field(default_factory=dict)  # (type, id) -> Binary
    defined_at: dict = dataclasses.field(default_factory=dict)  # (kind, key) -> where
    dependencies: list = dataclasses.field(default_factory=list)  # files read besides the script


# ---------------------------------------------------------------- tokenizer

@dataclasses.dataclass(frozen=True)
class Token:
    kind: str   # string, number, name, punct, end
    value: object
    file: str
    line: int

    def where(self):
        return f'{self.file}:{self.line}'


TOKEN = re.compile(r'''
    (?P<space>[ \t\r\n]+|//[^\n]*|/\*.*?\*/)
  | (?P<string>L?"(?:[^"\\\n]|\\[^\n]|"")*")
  | (?P<badstring>L?")
  | (?P<number>(?:0[xX][0-9A-Fa-f]+|[0-9]+)[uUlL]*)
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>[,|{}()\-])
  | (?P<directive>\#[^\n]*)
''', re.VERBOSE | re.DOTALL)

SIMPLE_ESCAPES = {'r': '\r', 'n': '\n', 't': '\t', 'a': '\a', '\\': '\\', '"': '"'}


def decode_string(body, where):
    """The text of a string literal's body: escapes and doubled quotes."""
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == '"':  # the tokenizer lets quotes through only doubled
            out.append('"')
            i += 2
        elif c != '\\':
            out.append(c)
            i += 1
        else:
            e = body[i + 1]
            if e in SIMPLE_ESCAPES:
                out.append(SIMPLE_ESCAPES[e])
                i += 2
            elif e in '01234567':
                m = re.match(r'[0-7]{1,3}', body[i + 1:])
                out.append(chr(int(m.group(0), 8)))
                i += 1 + len(m.group(0))
            elif e in 'xX':
                m = re.match(r'[0-9A-Fa-f]{1,4}', body[i + 2:])
                if not m:
                    raise RcError(f'{where}: error: \\x without hexadecimal digits')
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
            else:
                raise RcError(f'{where}: error: unknown escape \\{e}')
    return ''.join(out)


class Source:
    """Tokens of a script with its #include files spliced in and its
    #define names collected."""

    def __init__(self, path, resources):
        self.defines = {}
        self.included_once = set()
        self.resources = resources
        self.tokens = []
        self._read(path)

    def _read(self, path):
        real = os.path.realpath(path)
        if real in self.included_once:
            return
        try:
            with open(path, encoding='utf-8') as f:
                text = f.read()
        except (OSError, UnicodeDecodeError) as e:
            raise RcError(f'{path}: error: cannot read: {e}')
        pos = 0
        while pos < len(text):
            m = TOKEN.match(text, pos)
            line = text.count('\n', 0, pos) + 1
            where = f'{path}:{line}'
            if not m:
                raise RcError(f'{where}: error: unexpected {text[pos]!r}')
            kind = m.lastgroup
            value = m.group(kind)
            pos = m.end()
            if kind == 'space':
                continue
            if kind == 'badstring':
                raise RcError(f'{where}: error: string not closed on its line')
            if kind == 'directive':
                line_start = text.rfind('\n', 0, m.start()) + 1
                if text[line_start:m.start()].strip():
                    raise RcError(f'{where}: error: unexpected "#"')
                self._directive(value, path, where, real)
                continue
            if kind == 'string':
                body = value[value.index('"') + 1:-1]
                value = decode_string(body, where)
            elif kind == 'number':
                value = int(value.rstrip('uUlL'), 0)
            self.tokens.append(Token(kind, value, path, line))

    def _directive(self, text, path, where, real):
        words = text[1:].split()
        name = words[0] if words else ''
        if name == 'include':
            m = re.fullmatch(r'#\s*include\s+"([^"]+)"\s*', text)
            if not m:
                raise RcError(f'{where}: error: #include needs a quoted file name')
            included = os.path.normpath(os.path.join(os.path.dirname(path), m.group(1)))
            self.resources.dependencies.append(included)
            self._read(included)
        elif name == 'define':
            m = re.fullmatch(r'#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+(.*)', text)
            if not m:
                raise RcError(f'{where}: error: #define needs a name and a value')
            parser = Parser(tokenize_expression(m.group(2), path, where), self.defines)
            self.defines[m.group(1)] = parser.expression(0)
            parser.expect_end()
        elif words == ['pragma', 'once']:
            self.included_once.add(real)
        else:
            raise RcError(f'{where}: error: unsupported directive {text.split()[0]}')


def tokenize_expression(text, path, where):
    line = int(where.rsplit(':', 1)[1])
    tokens, pos = [], 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m or m.lastgroup not in ('space', 'number', 'name', 'punct'):
            raise RcError(f'{where}: error: a #define value must be a number expression')
        pos = m.end()
        if m.lastgroup == 'space':
            continue
        value = m.group(m.lastgroup)
        if m.lastgroup == 'number':
            value = int(value.rstrip('uUlL'), 0)
        tokens.append(Token(m.lastgroup, value, path, line))
    return tokens


# ---------------------------------------------------------------- parser

class Parser:
    def __init__(self, tokens, defines):
        self.tokens = tokens
        self.defines = defines
        self.pos = 0

    # -- token helpers

    def peek(self):
        if self.pos < len(self.tokens):
            return self.tokens[self.pos]
        last = self.tokens[-1] if self.tokens else Token('end', None, '?', 0)
        return Token('end', None, last.file, last.line)

    def next(self):
        token = self.peek()
        self.pos += 1
        return token

    def error(self, message, token=None):
        token = token or self.peek()
        return RcError(f'{token.where()}: error: {message}')

    def is_punct(self, value):
        t = self.peek()
        return t.kind == 'punct' and t.value == value

    def is_name(self, *values):
        t = self.peek()
        return t.kind == 'name' and t.value.upper() in values

    def expect_punct(self, value, after):
        if not self.is_punct(value):
            raise self.error(f'expected "{value}" after {after}')
        self.next()

    def expect_end(self):
        if self.peek().kind != 'end':
            raise self.error('unexpected text after the value')

    def begin_block(self, what):
        if self.is_punct('{') or self.is_name('BEGIN'):
            self.next()
            return
        raise self.error(f'expected BEGIN or {{ for {what}')

    def at_block_end(self, what, start):
        if self.peek().kind == 'end':
            raise RcError(f'{start.where()}: error: {what} has no END')
        if self.is_punct('}') or self.is_name('END'):
            self.next()
            return True
        return False

    def string(self, what):
        if self.peek().kind != 'string':
            raise self.error(f'expected a string for {what}')
        parts = []
        while self.peek().kind == 'string':
            parts.append(self.next().value)
        return ''.join(parts)

    # -- expressions: terms joined by "|", a term "NOT x" clears x

    def primary(self):
        t = self.next()
        if t.kind == 'number':
            return t.value
        if t.kind == 'punct' and t.value == '-':
            return -self.primary()
        if t.kind == 'punct' and t.value == '(':
            value = self.expression(0)
            self.expect_punct(')', 'the expression')
            return value
        if t.kind == 'name':
            if t.value in self.defines:
                return self.defines[t.value]
            if t.value in BUILTIN_NAMES:
                return BUILTIN_NAMES[t.value]
            raise self.error(f'unknown name {t.value}', t)
        raise self.error('expected a number or a name', t)

    def expression(self, base):
        value = base
        while True:
            if self.is_name('NOT'):
                self.next()
                value &= ~self.primary()
            else:
                value |= self.primary()
            if not self.is_punct('|'):
                return value
            self.next()

    def number(self, what, low, high):
        t = self.peek()
        value = self.expression(0)
        if not low <= value <= high:
            raise self.error(f'{what} {value} is out of range ({low} to {high})', t)
        return value

    def style(self, base, what):
        t = self.peek()
        value = self.expression(base)
        if not -0x80000000 <= value <= 0xFFFFFFFF:
            raise self.error(f'{what} does not fit in 32 bits', t)
        return value & 0xFFFFFFFF

    def comma(self):
        """Consumes a comma when one follows; True when it did."""
        if self.is_punct(','):
            self.next()
            return True
        return False

    def rect(self, what):
        values, previous = [], None
        for part in ('x', 'y', 'width', 'height'):
            if previous:
                self.expect_punct(',', f'the {previous} of {what}')
            values.append(self.number(f'{part} of {what}', -32768, 32767))
            previous = part
        return tuple(values)

    # -- statements

    def script(self, resources):
        while self.peek().kind != 'end':
            start = self.peek()
            if self.is_name('STRINGTABLE'):
                self.next()
                self.string_table(resources, start)
                continue
            if start.kind not in ('number', 'name', 'punct'):
                raise self.error('expected a resource statement')
            resource_id = self.number('resource identifier', 0, 0xFFFF)
            keyword = self.next()
            if keyword.kind != 'name':
                raise self.error('expected DIALOGEX, MENU or a resource type', keyword)
            kind = keyword.value.upper()
            if kind == 'DIALOGEX':
                self.define(resources, 'dialog', resource_id, start, resources.dialogs,
                            self.dialog(resource_id, start))
            elif kind == 'MENU':
                self.define(resources, 'menu', resource_id, start, resources.menus, self.menu(resource_id, start))
            elif kind in RESERVED_TYPES:
                raise self.error(f'unexpected {keyword.value}', keyword)
            else:
                binary = self.binary(kind, resource_id, keyword, resources)
                self.define(resources, f'{kind} resource', (kind, resource_id), start, resources.binaries, binary)

    def define(self, resources, kind, key, start, table, value):
        if key in table:
            shown = key[1] if isinstance(key, tuple) else key
            raise RcError(f'{start.where()}: error: {kind} {shown} is defined twice '
                          f'(first at {resources.defined_at[(kind, key)]})')
        table[key] = value
        resources.defined_at[(kind, key)] = start.where()

    def string_table(self, resources, start):
        self.begin_block('STRINGTABLE')
        while not self.at_block_end('STRINGTABLE', start):
            entry = self.peek()
            string_id = self.number('string identifier', 0, 0xFFFF)
            self.comma()
            text = self.string(f'string {string_id}')
            self.define(resources, 'string', string_id, entry, resources.strings, text)

    def dialog(self, dialog_id, start):
        what = f'DIALOGEX {dialog_id}'
        dialog = Dialog(dialog_id, self.rect(what))
        style_given = None
        while not (self.is_punct('{') or self.is_name('BEGIN')):
            option = self.next()
            word = option.value.upper() if option.kind == 'name' else None
            if word == 'STYLE':
                style_given = self.style(0, f'STYLE of {what}')
            elif word == 'EXSTYLE':
                dialog.ex_style = self.style(0, f'EXSTYLE of {what}')
            elif word == 'CAPTION':
                dialog.caption = self.string(f'CAPTION of {what}')
            elif word == 'FONT':
                dialog.font = self.font(what)
            elif option.kind == 'end':
                raise RcError(f'{start.where()}: error: {what} has no BEGIN')
            else:
                raise self.error(f'unknown dialog statement {option.value}', option)
        if style_given is not None:
            dialog.style = style_given
        if dialog.caption:
            dialog.style |= STYLE_NAMES['WS_CAPTION']
        if dialog.font:
            dialog.style |= STYLE_NAMES['DS_SETFONT']
        self.begin_block(what)
        while not self.at_block_end(what, start):
            dialog.controls.append(self.control())
        return dialog

    def font(self, what):
        size = self.number(f'font size of {what}', 0, 0xFFFF)
        self.expect_punct(',', 'the font size')
        name = self.string(f'font name of {what}')
        weight, italic, charset = 0, 0, 1
        if self.comma():
            weight = self.number('font weight', 0, 1000)
            if self.comma():
                italic = 1 if self.number('font italic flag', 0, 255) else 0
                if self.comma():
                    charset = self.number('font character set', 0, 255)
        return (size, name, weight, italic, charset)

    def control(self):
        keyword = self.next()
        word = keyword.value.upper() if keyword.kind == 'name' else None
        if word == 'CONTROL':
            return self.generic_control(keyword)
        kind = CONTROL_KINDS.get(word)
        if not kind:
            raise self.error(f'unknown control {keyword.value}', keyword)
        what = f'{word} (line {keyword.line})'
        text = ''
        if kind.first == 'text':
            text = self.string(f'the text of {word}')
            self.expect_punct(',', f'the text of {word}')
        elif kind.first == 'icon':
            text = self.text_or_number(f'the icon of {word}')
            self.expect_punct(',', f'the icon of {word}')
        control_id = self.number(f'control identifier of {word}', -0x80000000, 0x7FFFFFFF)
        self.expect_punct(',', f'the identifier of {word}')
        if kind.first == 'icon':
            x = self.number(f'x of {what}', -32768, 32767)
            self.expect_punct(',', f'the x of {word}')
            y = self.number(f'y of {what}', -32768, 32767)
            width = height = 0
            if self.comma():
                width = self.number(f'width of {what}', -32768, 32767)
                self.expect_punct(',', f'the width of {word}')
                height = self.number(f'height of {what}', -32768, 32767)
            rect = (x, y, width, height)
        else:
            rect = self.rect(what)
        style = WS_CHILD_VISIBLE | kind.default_style
        ex_style = 0
        if self.comma():
            style = self.style(style, f'the style of {word}')
            if self.comma():
                ex_style = self.style(0, f'the extended style of {word}')
        return Control(control_id, kind.class_name, text, style, ex_style, rect)

    def generic_control(self, keyword):
        what = f'CONTROL (line {keyword.line})'
        text = self.text_or_number('the text of CONTROL')
        self.expect_punct(',', 'the text of CONTROL')
        control_id = self.number('control identifier of CONTROL', -0x80000000, 0x7FFFFFFF)
        self.expect_punct(',', 'the identifier of CONTROL')
        if self.peek().kind == 'string':
            class_name = self.string('the class of CONTROL')
        elif self.peek().kind == 'name' and self.peek().value.upper() in PREDEFINED_CLASSES:
            class_name = PREDEFINED_CLASSES[self.next().value.upper()]
        else:
            raise self.error('expected a class name for CONTROL')
        self.expect_punct(',', 'the class of CONTROL')
        style = self.style(WS_CHILD_VISIBLE, 'the style of CONTROL')
        self.expect_punct(',', 'the style of CONTROL')
        rect = self.rect(what)
        ex_style = self.style(0, 'the extended style of CONTROL') if self.comma() else 0
        return Control(control_id, class_name, text, style, ex_style, rect)

    def text_or_number(self, what):
        if self.peek().kind == 'string':
            return self.string(what)
        return str(self.number(what, 0, 0xFFFF))

    def menu(self, menu_id, start):
        self.begin_block(f'MENU {menu_id}')
        return Menu(menu_id, self.menu_items(f'MENU {menu_id}', start))

    def menu_items(self, what, start):
        items = []
        while not self.at_block_end(what, start):
            keyword = self.next()
            word = keyword.value.upper() if keyword.kind == 'name' else None
            if word == 'MENUITEM' and self.is_name('SEPARATOR'):
                self.next()
                items.append(MenuItem('', 0, MF_SEPARATOR))
            elif word == 'MENUITEM':
                text = self.string('the text of MENUITEM')
                self.expect_punct(',', 'the text of MENUITEM')
                command = self.number('command identifier of MENUITEM', 0, 0xFFFF)
                items.append(MenuItem(text, command, self.menu_options()))
            elif word == 'POPUP':
                text = self.string('the text of POPUP')
                flags = self.menu_options() | MF_POPUP
                self.begin_block(f'POPUP "{text}"')
                items.append(MenuItem(text, 0, flags, self.menu_items(f'POPUP "{text}"', keyword)))
            else:
                raise self.error(f'expected MENUITEM or POPUP in {what}', keyword)
        return items

    def menu_options(self):
        flags = 0
        while True:
            had_comma = self.comma()
            t = self.peek()
            if t.kind == 'name' and t.value.upper() in MENU_OPTIONS:
                flags |= MENU_OPTIONS[self.next().value.upper()]
            elif had_comma:
                raise self.error('expected a menu option (CHECKED, GRAYED, HELP, INACTIVE, MENUBREAK, '
                                 'MENUBARBREAK)')
            else:
                return flags

    def binary(self, kind, resource_id, keyword, resources):
        name = self.string(f'the file of {kind} {resource_id}')
        path = os.path.normpath(os.path.join(os.path.dirname(keyword.file), name))
        try:
            with open(path, 'rb') as f:
                data = f.read()
        except OSError as e:
            raise RcError(f'{keyword.where()}: error: cannot read {name}: {e.strerror}')
        if len(data) > 0xFFFFFFFF:
            raise RcError(f'{keyword.where()}: error: {name} is too large')
        resources.dependencies.append(path)
        return Binary(kind, resource_id, data)


def compile_script(path):
    resources = Resources()
    source = Source(path, resources)
    Parser(source.tokens, source.defines).script(resources)
    return resources


# ---------------------------------------------------------------- output

def cpp_string(text):
    """A UTF-16 literal; every escape is unambiguous (octal escapes have three digits)."""
    out = ['u"']
    for c in text:
        code = ord(c)
        if c in '"\\':
            out.append('\\' + c)
        elif code < 0x20 or code == 0x7F:
            out.append(f'\\{code:03o}')
        elif code < 0x80:
            out.append(c)
        elif code < 0x10000:
            out.append(f'\\u{code:04X}')
        else:
            out.append(f'\\U{code:08X}')
    out.append('"')
    return ''.join(out)


def utf16_length(text):
    return len(text.encode('utf-16-le')) // 2


def table_ref(name, items):
    return (name, len(items)) if items else ('nullptr', 0)


def write_tables(resources, script_name):
    out = [f'// Generated by tools/rc/rc.py from {script_name}; do not edit.',
           '#include "resources/resource_tables.h"', '', 'namespace {', '',
           'using namespace zyvo::resources;', '']

    strings = sorted(resources.strings.items())
    if strings:
        out.append('const StringResource kStrings[] = {')
        out += [f'    {{{i}, {cpp_string(t)}, {utf16_length(t)}}},' for i, t in strings]
        out += ['};', '']

    dialogs = [resources.dialogs[k] for k in sorted(resources.dialogs)]
    for d in dialogs:
        if d.controls:
            out.append(f'const DialogControl kDialog{d.id}Controls[] = {{')
            for c in d.controls:
                x, y, w, h = c.rect
                out.append(f'    {{{c.id}, {cpp_string(c.class_name)}, {cpp_string(c.text)}, 0x{c.style:08X}u, '
                           f'0x{c.ex_style:08X}u, {x}, {y}, {w}, {h}}},')
            out += ['};', '']
    if dialogs:
        out.append('const DialogTemplate kDialogs[] = {')
        for d in dialogs:
            x, y, w, h = d.rect
            size, name, weight, italic, charset = d.font or (0, None, 0, 0, 0)
            controls, count = table_ref(f'kDialog{d.id}Controls', d.controls)
            font_name = cpp_string(name) if name is not None else 'nullptr'
            out.append(f'    {{{d.id}, 0x{d.style:08X}u, 0x{d.ex_style:08X}u, {x}, {y}, {w}, {h}, '
                       f'{cpp_string(d.caption)}, {font_name}, {size}, {weight}, {italic}, {charset}, '
                       f'{controls}, {count}}},')
        out += ['};', '']

    menus = [resources.menus[k] for k in sorted(resources.menus)]

    def emit_items(items, name):
        """Emits the arrays of nested pop-ups first, then this one."""
        rows = []
        for n, item in enumerate(items):
            if item.items is not None:
                sub, count = table_ref(f'{name}_{n}', item.items)
                if item.items:
                    emit_items(item.items, sub)
                rows.append(f'    {{{cpp_string(item.text)}, {item.id}, 0x{item.flags:04X}u, {sub}, {count}}},')
            else:
                rows.append(f'    {{{cpp_string(item.text)}, {item.id}, 0x{item.flags:04X}u, nullptr, 0}},')
        out.append(f'const MenuItem {name}[] = {{')
        out.extend(rows)
        out.extend(['};', ''])

    for m in menus:
        if m.items:
            emit_items(m.items, f'kMenu{m.id}')
    if menus:
        out.append('const MenuTemplate kMenus[] = {')
        for m in menus:
            items, count = table_ref(f'kMenu{m.id}', m.items)
            out.append(f'    {{{m.id}, {items}, {count}}},')
        out += ['};', '']

    binaries = [resources.binaries[k] for k in sorted(resources.binaries)]
    for b in binaries:
        if b.data:
            out.append(f'const unsigned char kBinary_{b.type}_{b.id}[] = {{')
            for start in range(0, len(b.data), 16):
                out.append('    ' + ', '.join(f'0x{v:02X}' for v in b.data[start:start + 16]) + ',')
            out += ['};', '']
    if binaries:
        out.append('const BinaryResource kBinaries[] = {')
        for b in binaries:
            data = f'kBinary_{b.type}_{b.id}' if b.data else 'nullptr'
            out.append(f'    {{"{b.type}", {b.id}, {data}, {len(b.data)}}},')
        out += ['};', '']

    out += ['}  // namespace', '',
            'extern "C" __attribute__((visibility("default"))) const zyvo::resources::ResourceDirectory '
            'ZyvoResourceDirectory = {',
            '    zyvo::resources::kResourceDirectoryMagic,',
            '    zyvo::resources::kResourceFormatVersion,']
    for name, items in (('kStrings', strings), ('kDialogs', dialogs), ('kMenus', menus),
                        ('kBinaries', binaries)):
        ref, count = table_ref(name, items)
        out.append(f'    {ref}, {count},')
    out += ['};', '']
    return '\n'.join(out)


def dump_text(text):
    escaped = {'\r': '\\r', '\n': '\\n', '\t': '\\t', '"': '\\"', '\\': '\\\\'}
    return '"' + ''.join(escaped.get(c, c if ord(c) >= 0x20 else f'\\x{ord(c):02X}') for c in text) + '"'


def dump(resources):
    """One line per resource, control and menu item, in identifier order."""
    lines = []
    for i, text in sorted(resources.strings.items()):
        lines.append(f'string {i} {dump_text(text)}')
    for i in sorted(resources.dialogs):
        d = resources.dialogs[i]
        line = f'dialog {i} {",".join(map(str, d.rect))} style=0x{d.style:08X} exstyle=0x{d.ex_style:08X}'
        line += f' caption={dump_text(d.caption)}'
        if d.font:
            size, name, weight, italic, charset = d.font
            line += f' font={size},{dump_text(name)},{weight},{italic},{charset}'
        lines.append(line)
        for c in d.controls:
            lines.append(f'  control {c.id} {c.class_name} {dump_text(c.text)} {",".join(map(str, c.rect))}'
                         f' style=0x{c.style:08X} exstyle=0x{c.ex_style:08X}')

    def items(entries, indent):
        for item in entries:
            if item.flags & MF_SEPARATOR:
                lines.append(f'{indent}separator')
            elif item.items is not None:
                lines.append(f'{indent}popup {dump_text(item.text)} flags=0x{item.flags:04X}')
                items(item.items, indent + '  ')
            else:
                lines.append(f'{indent}item {item.id} {dump_text(item.text)} flags=0x{item.flags:04X}')

    for i in sorted(resources.menus):
        lines.append(f'menu {i}')
        items(resources.menus[i].items, '  ')
    for key in sorted(resources.binaries):
        b = resources.binaries[key]
        lines.append(f'binary {b.type} {b.id} size={len(b.data)}')
    return '\n'.join(lines) + '\n' if lines else ''


def depfile_path(path):
    return path.replace('\\', '\\\\').replace(' ', '\\ ')


def main():
    parser = argparse.ArgumentParser(description='Compile a resource script into resource tables.')
    parser.add_argument('script')
    parser.add_argument('--tables', help='write the C++ tables here')
    parser.add_argument('--depfile', help='write the files the tables depend on here (make syntax)')
    parser.add_argument('--dump', action='store_true', help='print what the script compiles to')
    args = parser.parse_args()
    if not args.tables and not args.dump:
        parser.error('give --tables or --dump')
    try:
        resources = compile_script(args.script)
    except RcError as e:
        print(e, file=sys.stderr)
        return 1
    if args.dump:
        sys.stdout.write(dump(resources))
    if args.tables:
        os.makedirs(os.path.dirname(os.path.abspath(args.tables)), exist_ok=True)
        with open(args.tables, 'w', encoding='utf-8') as f:
            f.write(write_tables(resources, os.path.basename(args.script)))
        if args.depfile:
            with open(args.depfile, 'w', encoding='utf-8') as f:
                deps = ' '.join(depfile_path(d) for d in [args.script] + resources.dependencies)
                f.write(f'{depfile_path(args.tables)}: {deps}\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
