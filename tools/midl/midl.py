#!/usr/bin/env python3
"""The type library compiler: reads the project's IDL source and writes

  * the public header for hosts (enumerations, interfaces as abstract classes
    in slot order, IID_/CLSID_/LIBID_ constants),
  * the internal header for the library's private interfaces (declared outside
    the library block), and
  * the C++ tables of the type library (zyvo::typelib::LibraryDescription),
    compiled into the component library and exported for LoadTypeLib.

The IDL is the subset the project uses: a library block with typedef'd
enumerations, interfaces derived from IUnknown, and coclasses; interfaces
outside the library block are private. A coclass may list a private interface
marked [internal]: the class answers it, but the type library does not say so.
"""

import argparse
import dataclasses
import os
import re
import sys


class IdlError(Exception):
    pass


# ---------------------------------------------------------------- tokenizer

TOKEN = re.compile(r'''
    (?P<space>\s+|//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:[^"\\]|\\.)*")
  | (?P<number>-?(?:0[xX][0-9a-fA-F]+|\d+)(?:\.\d+)?)
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>[\[\](){},;:=*])
''', re.VERBOSE | re.DOTALL)

GUID_TEXT = re.compile(r'\s*([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\s*\)')


def tokenize(text):
    tokens, pos = [], 0
    while pos < len(text):
        # uuid(...) holds a bare identifier that is not a token sequence.
        if tokens and tokens[-1] == ('name', 'uuid') and text[pos] == '(':
            m = GUID_TEXT.match(text, pos + 1)
            if not m:
                raise IdlError(f'bad uuid at line {line_of(text, pos)}')
            tokens += [('punct', '('), ('guid', m.group(1).upper()), ('punct', ')')]
            pos = m.end()
            continue
        m = TOKEN.match(text, pos)
        if not m:
            raise IdlError(f'unexpected {text[pos]!r} at line {line_of(text, pos)}')
        kind = m.lastgroup
        if kind != 'space':
            tokens.append((kind, m.group(kind)))
        pos = m.end()
    return tokens


def line_of(text, pos):
    return text.count('\n', 0, pos) + 1


# ---------------------------------------------------------------- model

@dataclasses.dataclass
class Param:
    name: str
    type: str       # IDL type name without pointer stars
    stars: int
    direction: str  # in, out, inout, retval


@dataclasses.dataclass
class Method:
    name: str
    kind: str       # method, propget, propput
    dispid: int
    help: str
    params: list


@dataclasses.dataclass
class Interface:
    name: str
    guid: str
    help: str
    methods: list
    private: bool


@dataclasses.dataclass
class Enumeration:
    name: str
    guid: str
    help: str
    members: list


@dataclasses.dataclass
class CoClass:
    name: str
    guid: str
    help: str
    interfaces: list  # (name, is_default, is_internal)


@dataclasses.dataclass
class Library:
    name: str = ''
    guid: str = ''
    version: tuple = (1, 0)
    help: str = ''
    helpfile: str = ''
    types: list = dataclasses.field(default_factory=list)   # in source order
    private: list = dataclasses.field(default_factory=list)


# ---------------------------------------------------------------- parser

class Parser:
    def __init__(self, tokens):
        self.tokens, self.pos = tokens, 0

    def peek(self, value=None):
        if self.pos >= len(self.tokens):
            return None if value is None else False
        tok = self.tokens[self.pos]
        return tok if value is None else tok[1] == value

    def take(self, value=None, kind=None):
        if self.pos >= len(self.tokens):
            raise IdlError('unexpected end of file')
        tok = self.tokens[self.pos]
        if (value is not None and tok[1] != value) or (kind is not None and tok[0] != kind):
            raise IdlError(f'expected {value or kind}, found {tok[1]!r}')
        self.pos += 1
        return tok[1]

    def attributes(self):
        attrs = {}
        if not self.peek('['):
            return attrs
        self.take('[')
        while not self.peek(']'):
            name = self.take(kind='name')
            value = True
            if self.peek('('):
                self.take('(')
                tok = self.tokens[self.pos]
                self.pos += 1
                value = unquote(tok[1]) if tok[0] == 'string' else tok[1]
                self.take(')')
            attrs[name] = value
            if self.peek(','):
                self.take(',')
        self.take(']')
        return attrs

    def parse(self):
        lib = Library()
        while self.peek() is not None:
            attrs = self.attributes()
            word = self.take(kind='name')
            if word == 'library':
                self.library(lib, attrs)
            elif word == 'interface':
                lib.private.append(self.interface(attrs, private=True))
            else:
                raise IdlError(f'unexpected {word!r} at top level')
        return lib

    def library(self, lib, attrs):
        lib.name = self.take(kind='name')
        lib.guid = require(attrs, 'uuid', lib.name)
        major, _, minor = str(attrs.get('version', '1.0')).partition('.')
        lib.version = (int(major), int(minor or 0))
        lib.help = attrs.get('helpstring', '')
        lib.helpfile = attrs.get('helpfile', '')
        self.take('{')
        while not self.peek('}'):
            if self.peek('typedef'):
                self.take('typedef')
                lib.types.append(self.enumeration(self.attributes()))
                continue
            attrs = self.attributes()
            word = self.take(kind='name')
            if word == 'interface':
                lib.types.append(self.interface(attrs, private=False))
            elif word == 'coclass':
                lib.types.append(self.coclass(attrs))
            else:
                raise IdlError(f'unexpected {word!r} in library')
        self.take('}')
        self.take(';')

    def enumeration(self, attrs):
        self.take('enum')
        name = self.take(kind='name')
        self.take('{')
        members, value = [], 0
        while not self.peek('}'):
            member = self.take(kind='name')
            if self.peek('='):
                self.take('=')
                value = int(self.take(kind='number'), 0)
            members.append((member, value))
            value += 1
            if self.peek(','):
                self.take(',')
        self.take('}')
        if self.take(kind='name') != name:
            raise IdlError(f'typedef name of enum {name} differs')
        self.take(';')
        return Enumeration(name, require(attrs, 'uuid', name), attrs.get('helpstring', ''), members)

    def interface(self, attrs, private):
        name = self.take(kind='name')
        self.take(':')
        if self.take(kind='name') != 'IUnknown':
            raise IdlError(f'{name}: interfaces derive from IUnknown')
        self.take('{')
        methods, next_dispid, property_ids = [], 1, {}
        while not self.peek('}'):
            mattrs = self.attributes()
            self.take('HRESULT')
            mname = self.take(kind='name')
            kind = 'propget' if 'propget' in mattrs else 'propput' if 'propput' in mattrs else 'method'
            if 'id' in mattrs:
                dispid = int(mattrs['id'], 0)
            elif kind != 'method' and mname in property_ids:
                dispid = property_ids[mname]  # getter and setter share one number
            else:
                dispid, next_dispid = next_dispid, next_dispid + 1
            if kind != 'method':
                property_ids[mname] = dispid
            methods.append(Method(mname, kind, dispid, mattrs.get('helpstring', ''), self.params()))
            self.take(';')
        self.take('}')
        self.take(';')
        return Interface(name, require(attrs, 'uuid', name), attrs.get('helpstring', ''), methods, private)

    def params(self):
        self.take('(')
        params = []
        while not self.peek(')'):
            pattrs = self.attributes()
            ptype = self.take(kind='name')
            stars = 0
            while self.peek('*'):
                self.take('*')
                stars += 1
            pname = self.take(kind='name')
            if 'retval' in pattrs:
                direction = 'retval'
            elif 'in' in pattrs and 'out' in pattrs:
                direction = 'inout'
            elif 'out' in pattrs:
                direction = 'out'
            else:
                direction = 'in'
            params.append(Param(pname, ptype, stars, direction))
            if self.peek(','):
                self.take(',')
        self.take(')')
        return params

    def coclass(self, attrs):
        name = self.take(kind='name')
        self.take('{')
        interfaces = []
        while not self.peek('}'):
            iattrs = self.attributes()
            self.take('interface')
            interfaces.append((self.take(kind='name'), 'default' in iattrs, 'internal' in iattrs))
            self.take(';')
        self.take('}')
        self.take(';')
        return CoClass(name, require(attrs, 'uuid', name), attrs.get('helpstring', ''), interfaces)


def require(attrs, key, owner):
    if key not in attrs:
        raise IdlError(f'{owner} has no {key}')
    return attrs[key]


def unquote(text):
    return bytes(text[1:-1], 'utf-8').decode('unicode_escape')


# ---------------------------------------------------------------- checks

def check(lib):
    interfaces = {t.name: t for t in lib.types + lib.private if isinstance(t, Interface)}
    enums = {t.name for t in lib.types if isinstance(t, Enumeration)}
    guids = {}
    for t in lib.types + lib.private:
        if t.guid in guids:
            raise IdlError(f'{t.name} and {guids[t.guid]} share an identifier')
        guids[t.guid] = t.name
    known = set(C_TYPES) | enums | set(interfaces) | {'IUnknown'}
    for iface in interfaces.values():
        for m in iface.methods:
            for p in m.params:
                if p.type not in known:
                    raise IdlError(f'{iface.name}.{m.name}: unknown type {p.type}')
    for t in lib.types:
        if isinstance(t, CoClass):
            for name, _, internal in t.interfaces:
                if name not in interfaces:
                    raise IdlError(f'{t.name}: unknown interface {name}')
                if internal != interfaces[name].private:
                    raise IdlError(f'{t.name}: {name} must be marked [internal] exactly when it is private')


# ---------------------------------------------------------------- writers

C_TYPES = {'long': 'LONG', 'double': 'DOUBLE', 'BSTR': 'BSTR', 'VARIANT_BOOL': 'VARIANT_BOOL',
           'VARIANT': 'VARIANT'}

VALUE_TYPES = {'long': 'Long', 'double': 'Double', 'BSTR': 'String', 'VARIANT_BOOL': 'Bool',
               'VARIANT': 'Variant', 'IUnknown': 'Unknown'}

BANNER = '// Generated by tools/midl/midl.py from resources/{source}. Do not edit.\n'


def c_name(method):
    return {'propget': 'get_', 'propput': 'put_'}.get(method.kind, '') + method.name


def c_param(p):
    return f'{C_TYPES.get(p.type, p.type)}{"*" * p.stars} {p.name}'


def guid_initializer(text):
    parts = text.split('-')
    d4 = parts[3] + parts[4]
    bytes_ = ', '.join(f'0x{d4[i:i + 2]}' for i in range(0, 16, 2))
    return f'{{0x{parts[0]}, 0x{parts[1]}, 0x{parts[2]}, {{{bytes_}}}}}'


def write_interface(out, iface):
    if iface.help:
        out.append(f'// {iface.help}')
    out.append(f'struct {iface.name} : IUnknown {{')
    for slot, m in enumerate(iface.methods, start=3):
        params = ', '.join(c_param(p) for p in m.params)
        out.append(f'  virtual HRESULT {c_name(m)}({params}) = 0;  // slot {slot}')
    out.append('};')
    out.append(f'inline constexpr IID IID_{iface.name} = {guid_initializer(iface.guid)};')
    out.append(f'template <> struct InterfaceIdOf<{iface.name}> {{ static constexpr const IID& value = IID_{iface.name}; }};')
    out.append('')


def public_header(lib, source):
    out = [BANNER.format(source=source).rstrip(), '//',
           f'// {lib.help}: every enumeration, interface and class that hosts use.',
           '// Interfaces are abstract classes with only pure virtual methods in slot',
           '// order; a host links only the platform runtime (-lzyvoplatform).',
           '#pragma once', '',
           '#include "zyvo/types.h"', '#include "zyvo/automation.h"', '#include "zyvo/com_ptr.h"',
           '#include "zyvo/component.h"', '',
           f'inline constexpr GUID LIBID_{lib.name} = {guid_initializer(lib.guid)};', '']
    for t in lib.types:
        if isinstance(t, Enumeration):
            if t.help:
                out.append(f'// {t.help}')
            out.append(f'enum {t.name} : LONG {{')
            out += [f'  {name} = {value},' for name, value in t.members]
            out += ['};', '']
    out += [f'struct {t.name};' for t in lib.types if isinstance(t, Interface)]
    out.append('')
    for t in lib.types:
        if isinstance(t, Interface):
            write_interface(out, t)
    for t in lib.types:
        if isinstance(t, CoClass):
            out.append(f'// {t.help}')
            out.append(f'inline constexpr CLSID CLSID_{t.name} = {guid_initializer(t.guid)};')
    return '\n'.join(out) + '\n'


def internal_header(lib, source):
    out = [BANNER.format(source=source).rstrip(), '//',
           '// The private interfaces of the component library: answered by its classes',
           "// for each other and for the project's own programs, never by hosts.",
           '#pragma once', '', '#include "MivoraFileHelper.h"', '']
    for iface in lib.private:
        write_interface(out, iface)
    return '\n'.join(out) + '\n'


def u16(text):
    if text is None or text == '':
        return 'nullptr'
    escaped = text.replace('\\', '\\\\').replace('"', '\\"')
    return f'u"{escaped}"'


def tables(lib, source):
    enums = {t.name for t in lib.types if isinstance(t, Enumeration)}
    out = [BANNER.format(source=source).rstrip(), '//',
           '// The type library tables, exported for the runtime\'s LoadTypeLib.',
           '#include "typelib/typelib_description.h"', '',
           'namespace {', 'using namespace zyvo::typelib;', '']
    entries = []
    for index, t in enumerate(lib.types):
        if isinstance(t, Enumeration):
            out.append(f'constexpr EnumMember kMembers{index}[] = {{')
            out += [f'    {{{u16(n)}, {v}}},' for n, v in t.members]
            out.append('};')
            entries.append(f'    {{TypeKind::Enumeration, {u16(t.name)}, {guid_initializer(t.guid)}, {u16(t.help)}, '
                           f'kMembers{index}, {len(t.members)}, nullptr, 0, nullptr, 0}},')
        elif isinstance(t, Interface):
            for slot, m in enumerate(t.methods):
                out.append(f'constexpr Parameter kParams{index}_{slot}[] = {{')
                for p in m.params:
                    vt = VALUE_TYPES.get(p.type) or ('Enumeration' if p.type in enums else 'Interface')
                    type_name = u16(p.type) if vt in ('Enumeration', 'Interface') else 'nullptr'
                    direction = {'in': 'In', 'out': 'Out', 'inout': 'InOut', 'retval': 'OutRetval'}[p.direction]
                    out.append(f'    {{{u16(p.name)}, ValueType::{vt}, {type_name}, Direction::{direction}}},')
                if not m.params:
                    out.append('    {nullptr, ValueType::Long, nullptr, Direction::In},')
                out.append('};')
            out.append(f'constexpr Method kMethods{index}[] = {{')
            for slot, m in enumerate(t.methods):
                kind = {'method': 'Method', 'propget': 'PropertyGet', 'propput': 'PropertyPut'}[m.kind]
                out.append(f'    {{{u16(m.name)}, MethodKind::{kind}, {m.dispid}, {slot + 3}, {u16(m.help)}, '
                           f'kParams{index}_{slot}, {len(m.params)}}},')
            out.append('};')
            entries.append(f'    {{TypeKind::Interface, {u16(t.name)}, {guid_initializer(t.guid)}, {u16(t.help)}, '
                           f'nullptr, 0, kMethods{index}, {len(t.methods)}, nullptr, 0}},')
        else:
            public = [(n, d) for n, d, internal in t.interfaces if not internal]
            out.append(f'constexpr ClassInterface kInterfaces{index}[] = {{')
            out += [f'    {{{u16(n)}, {"true" if d else "false"}}},' for n, d in public]
            out.append('};')
            entries.append(f'    {{TypeKind::Class, {u16(t.name)}, {guid_initializer(t.guid)}, {u16(t.help)}, '
                           f'nullptr, 0, nullptr, 0, kInterfaces{index}, {len(public)}}},')
        out.append('')
    out.append('constexpr TypeDescription kTypes[] = {')
    out += entries
    out += ['};', '', '}  // namespace', '',
            'extern "C" __attribute__((visibility("default"))) const LibraryDescription ZyvoTypeLibraryDescription = {',
            f'    {u16(lib.name)}, {guid_initializer(lib.guid)}, {lib.version[0]}, {lib.version[1]}, '
            f'{u16(lib.help)}, {u16(lib.helpfile)}, kTypes, {len(lib.types)}}};']
    return '\n'.join(out) + '\n'


def write(path, text):
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('source')
    ap.add_argument('--public-header', required=True)
    ap.add_argument('--internal-header', required=True)
    ap.add_argument('--tables', required=True)
    args = ap.parse_args()
    try:
        with open(args.source, encoding='utf-8') as f:
            lib = Parser(tokenize(f.read())).parse()
        check(lib)
    except IdlError as e:
        sys.exit(f'{args.source}: {e}')
    source = os.path.basename(args.source)
    write(args.public_header, public_header(lib, source))
    write(args.internal_header, internal_header(lib, source))
    write(args.tables, tables(lib, source))


if __name__ == '__main__':
    main()
