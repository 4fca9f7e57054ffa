#!/usr/bin/env python3
"""Compares the kinds our scanner gives each character of a page with the
classes the HTML standard's tokenizer gives it, as html5lib implements it.

The pages are the HTML files found on this machine (under /usr/share/doc and
/usr/share, whichever there are) and generated tricky cases. Each is
tokenized by html5lib, with the tree builder's one say in tokenizing done
here (the start tags that switch the tokenizer to RCDATA, RAWTEXT, script
data or PLAINTEXT), and each character is classed by the token it went into
and the state that read it. Our kinds come from the syntaxkinds program,
which scans a page as the editor does, a line to a block.

A character whose kind the class does not allow is a mismatch, unless one
of the EXCEPTIONS below, each with its reason, covers it; the test fails
and shows the smallest snippet that still shows each mismatch.

    tokenizer_oracle.py SYNTAXKINDS [FILE...]
"""

import os
import random
import subprocess
import sys
import tempfile
from bisect import bisect_left
from collections import deque

try:
    import html5lib  # noqa: F401
    from html5lib import _tokenizer
    from html5lib.constants import EOF, entities, tokenTypes
except ImportError:
    print('html5lib is not installed (Debian: python3-html5lib); nothing to compare with')
    sys.exit(77)  # skipped

LETTERS = '.tnvcdexlpua9skr'
KIND = {letter: name for letter, name in zip(LETTERS, [
    'plain', 'tag', 'attribute-name', 'attribute-value', 'comment', 'doctype', 'entity', 'cdata',
    'selector', 'property', 'value', 'at-rule', 'number', 'string', 'keyword', 'regex'])}
SCRIPT_KINDS = set('.c9skr')
STYLE_KINDS = set('.clpua9s')
CSS_KINDS = set('clpua9s')

# The kinds each of the tokenizer's classes allows.
ALLOWED = {
    'text': set('.'),
    'tag': set('t'),
    'space': set('.'),
    'attribute-name': set('n'),
    'attribute-value': set('v'),
    'reference': set('e'),
    'comment': set('c'),
    'doctype': set('d'),
    'script': SCRIPT_KINDS,
    'style': STYLE_KINDS,
}

RCDATA = {'title', 'textarea'}
RAWTEXT = {'style', 'xmp', 'iframe', 'noembed', 'noframes'}


def exception_for(text, classes, kinds, i, in_style):
    """The reason our kind at i may differ from the tokenizer's class there,
    or None. These are the places where an editor's colours rightly differ
    from the tokens."""
    cls, kind = classes[i], kinds[i]
    if cls == 'dropped':
        # The tokenizer drops a tag that the text ends inside, and "</>".
        # The editor shows what the author is still typing, and "</>" as the
        # tag it looks.
        return 'dropped by the tokenizer'
    if kind == 'x':
        # "<![CDATA[" is a CDATA section inside SVG and MathML and a bogus
        # comment elsewhere; which one is the tree builder's to know, not a
        # scanner's, and the editor colours it whole as CDATA everywhere. (The
        # random pages hold none: the two readings part ways from there on.)
        return 'CDATA section'
    if cls == 'attribute-value' and i in in_style and kind in STYLE_KINDS:
        # A style attribute's value is coloured as the declarations it holds.
        return 'style attribute'
    if cls == 'text' and all(c not in '\n>' for c in text[i:]) and '<' in text[max(0, i - 32):i + 1]:
        # A "<", "</" or "<!" that the text ends in is text to the tokenizer,
        # which sees there is no more; the editor colours it as the tag or
        # declaration it is becoming.
        return 'unfinished at the end of the text'
    return None


class Oracle:
    """html5lib's tokenizer, with a note of which state read each character
    and which token it went into."""

    def __init__(self, text):
        self.text = text
        self.pos = 0
        self.state_name = 'dataState'
        self.reader = ['dataState'] * len(text)
        # Where each '&' that the tokenizer read as one may begin a reference
        # is, in order, and the length of those that are references.
        self.references = {}
        self.ampersands = []
        # The characters of a style attribute's value.
        self.in_style = set()
        # Where each '<' that may begin a tag, a comment or a doctype is.
        self.openings = []
        tokenizer = _tokenizer.HTMLTokenizer(text)
        self.tokenizer = tokenizer
        stream = tokenizer.stream
        char, chars_until, unget = stream.char, stream.charsUntil, stream.unget

        def note(at):
            self.reader[at] = self.state_name
            if self.state_name.startswith('attributeValue'):
                attributes = tokenizer.currentToken['data']
                if attributes and attributes[-1][0].lower() == 'style':
                    self.in_style.add(at)

        def read_char():
            c = char()
            if c is not EOF:
                note(self.pos)
                self.pos += 1
            return c

        def read_until(characters, opposite=False):
            run = chars_until(characters, opposite)
            for k in range(len(run)):
                note(self.pos + k)
            self.pos += len(run)
            return run

        def put_back(c):
            unget(c)
            if c is not EOF:
                self.pos -= 1

        stream.char, stream.charsUntil, stream.unget = read_char, read_until, put_back
        consume = tokenizer.consumeEntity

        def consume_entity(allowedChar=None, fromAttribute=False):
            start = self.pos - 1
            self.ampersands.append(start)
            if fromAttribute:
                before = tokenizer.currentToken['data'][-1][1]
            queued = len(tokenizer.tokenQueue)
            consume(allowedChar, fromAttribute)
            if fromAttribute:
                output = tokenizer.currentToken['data'][-1][1][len(before):]
            else:
                output = ''.join(t['data'] for t in list(tokenizer.tokenQueue)[queued:]
                                 if t['type'] in (tokenTypes['Characters'], tokenTypes['SpaceCharacters']))
            raw = text[start + 1:self.pos]
            length = self.reference_length(raw, output)
            if length:
                self.references[start] = length

        tokenizer.consumeEntity = consume_entity

    @staticmethod
    def reference_length(raw, output):
        if output == '&' + raw:
            return 0
        if raw.startswith('#'):
            return 1 + len(raw)
        for k in range(len(raw), 0, -1):
            name = raw[:k]
            if name in entities and entities[name] + raw[k:] == output:
                return 1 + k
        return 0

    def classes(self):
        """The tokenizer's class of each character."""
        text = self.text
        tokenizer = self.tokenizer
        classes = ['dropped'] * len(text)
        element = None
        start = 0
        tokenizer.tokenQueue = deque()
        while True:
            self.state_name = tokenizer.state.__name__
            if self.state_name == 'tagOpenState' or self.state_name in (
                    'rcdataLessThanSignState', 'rawtextLessThanSignState', 'scriptDataLessThanSignState',
                    'scriptDataEscapedLessThanSignState'):
                self.openings.append(self.pos - 1)
            going = tokenizer.state()
            while tokenizer.tokenQueue:
                token = tokenizer.tokenQueue.popleft()
                kind = token['type']
                if kind == tokenTypes['ParseError']:
                    continue
                end = self.pos
                self.class_range(classes, token, start, end, element)
                start = end
                if kind == tokenTypes['StartTag']:
                    element = token['name']
                    if element in RCDATA:
                        tokenizer.state = tokenizer.rcdataState
                    elif element in RAWTEXT:
                        tokenizer.state = tokenizer.rawtextState
                    elif element == 'script':
                        tokenizer.state = tokenizer.scriptDataState
                    elif element == 'plaintext':
                        tokenizer.state = tokenizer.plaintextState
            if not going:
                break
        return classes

    def class_range(self, classes, token, start, end, element):
        text = self.text
        kind = token['type']
        if kind in (tokenTypes['Characters'], tokenTypes['SpaceCharacters']):
            for i in range(start, end):
                reader = self.reader[i]
                if reader.startswith('scriptData'):
                    classes[i] = 'script'
                elif reader.startswith('rawtext') and element == 'style':
                    classes[i] = 'style'
                else:
                    classes[i] = 'text'
            # What the tokenizer read and dropped before the text ("</>").
            data = token['data']
            first = self.first_in(self.ampersands, start, end)
            own = start
            if first is not None:
                own = first
            elif text[start:end].endswith(data):
                own = end - len(data)
            for i in range(start, own):
                classes[i] = 'dropped'
        else:
            # What the tokenizer read and dropped before the markup ("</>"
            # before a comment), up to the '<' that began it.
            at = bisect_left(self.openings, end) - 1
            own = self.openings[at] if at >= 0 and self.openings[at] >= start else start
            if kind == tokenTypes['Comment']:
                classes[own:end] = ['comment'] * (end - own)
            elif kind == tokenTypes['Doctype']:
                classes[own:end] = ['doctype'] * (end - own)
            else:
                for i in range(own, end):
                    classes[i] = self.tag_class(text[i], self.reader[i], i == own)
        for k in range(bisect_left(self.ampersands, start), len(self.ampersands)):
            at = self.ampersands[k]
            if at >= end:
                break
            length = self.references.get(at, 0)
            classes[at:at + length] = ['reference'] * length

    @staticmethod
    def first_in(positions, start, end):
        k = bisect_left(positions, start)
        return positions[k] if k < len(positions) and positions[k] < end else None

    @staticmethod
    def tag_class(c, reader, first):
        space = c in ' \t\n\f'
        if first:
            return 'tag'
        if reader in ('attributeValueDoubleQuotedState', 'attributeValueSingleQuotedState'):
            return 'attribute-value'
        if reader in ('attributeValueUnQuotedState', 'beforeAttributeValueState'):
            return 'space' if space else 'tag' if c == '>' else 'attribute-value'
        if reader in ('beforeAttributeNameState', 'attributeNameState', 'afterAttributeNameState'):
            if space or c == '=' and reader != 'beforeAttributeNameState':
                return 'space'
            return 'tag' if c in '/>' else 'attribute-name'
        # The tag's name, a '/' or '>' after a value, and the end tag that
        # ends an element's text.
        return 'space' if space else 'tag'


def scanner_kinds(syntaxkinds, text):
    with tempfile.NamedTemporaryFile('w', suffix='.html', encoding='utf-8', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        out = subprocess.run([syntaxkinds, '--letters', path], capture_output=True, check=True)
    finally:
        os.unlink(path)
    letters = out.stdout.decode('ascii').rstrip('\n')
    if len(letters) != len(text):
        raise RuntimeError('syntaxkinds gave %d kinds for %d characters' % (len(letters), len(text)))
    return letters


def mismatches(syntaxkinds, text):
    """The places where our kind is not one the tokenizer's class allows,
    and no exception covers it."""
    oracle = Oracle(text)
    classes = oracle.classes()
    kinds = scanner_kinds(syntaxkinds, text)
    found = []
    for i, c in enumerate(text):
        if c == '\n':
            continue  # a line break is no block's character, and is not coloured
        allowed = ALLOWED.get(classes[i], set())
        if kinds[i] in allowed or exception_for(text, classes, kinds, i, oracle.in_style):
            continue
        found.append((i, classes[i], kinds[i]))
    return found


def mismatch_at(syntaxkinds, text, i):
    return any(at == i for at, _, _ in mismatches(syntaxkinds, text))


def smallest_snippet(syntaxkinds, text, i):
    """A short piece of text around i that still shows the mismatch at the
    same character: first a window around it, then chunks taken out while
    the mismatch stays."""
    for before in (8, 32, 128, 512, 4096, len(text)):
        start = max(0, i - before)
        for after in (8, 64, 512, len(text)):
            window = text[start:i + after]
            if mismatch_at(syntaxkinds, window, i - start):
                text, i = window, i - start
                break
        else:
            continue
        break
    chunk = max(1, len(text) // 2)
    while chunk >= 1:
        at = 0
        while at < len(text):
            if at <= i < at + chunk:
                at += chunk
                continue
            candidate = text[:at] + text[at + chunk:]
            target = i - chunk if at < i else i
            if candidate and mismatch_at(syntaxkinds, candidate, target):
                text, i = candidate, target
            else:
                at += chunk
        chunk //= 2
    return text, i


def machine_pages(limit_bytes=4_000_000, largest=256_000):
    """The HTML files on this machine, smaller ones first, up to a total."""
    paths = set()
    for root in ('/usr/share/doc', '/usr/share'):
        for folder, subfolders, files in os.walk(root):
            subfolders.sort()
            for name in files:
                if name.endswith(('.html', '.htm', '.xhtml')):
                    path = os.path.join(folder, name)
                    if os.path.isfile(path) and not os.path.islink(path):
                        paths.add(path)
    sized = sorted((os.path.getsize(p), p) for p in paths if os.path.getsize(p) <= largest)
    total = 0
    for size, path in sized:
        if total + size > limit_bytes:
            break
        total += size
        yield path


def read_page(path):
    with open(path, 'rb') as f:
        data = f.read()
    text = data.decode('utf-8', errors='replace')
    # The editor keeps a line's end as one break, whatever the file has.
    return text.replace('\r\n', '\n').replace('\r', '\n')


TRICKY = [
    '<!-->a<!--->b<!-- c --!>d<!-- e --!x f -->g<!-- h <!-- i -->j',
    '<!--- -- --->a<!-- --->b<!---->c<!-- - -->d',
    '<title>a <b> &amp; &lt <!-- c --></title>x<textarea><p>&copy2</textarea >y',
    '<xmp><b>&amp;</b></xmp><iframe><p></iframe><noembed><!--</noembed><noframes></b></noframes>',
    '<title></titles></title ></title>',
    '<plaintext><b>x</b></plaintext>',
    'a &amp b &#65 c &#x41x d &foo; e &notit; f &notin; g &copy2 h & i &; j &#; k &#x;',
    '<a href="?a=1&amp;b&copy=2&copy;&not x&lt3&gt;" title=&lt x=&copy=y z=\'&amp\'>',
    '<?xml version="1.0"?>a<?php echo "a>b" ?>c<!ELEMENT br EMPTY>d<!>e<!x>f</ >g</3>h</>i',
    '<script><!--<script></script>x--></script>y',
    '<script><!--\nif (a) document.write("<script>x</script>");\n--></script>b',
    '<script><!-- a --></script>b<script><!--<script>--></script>c',
    '<script><!-- <scripts></script>d',
    '<script>"</scripts>"</script >e<script></script/>f<SCRIPT>x</SCRIPT>g',
    '<script>m = true\nreturn\n/a/.test(x)\n</script>',
    '<script>`a${`b${`c${`d${1}`}`}`}` + 2;</script>',
    '<script>`${ {{{{{{{{{{{{{{{{ }}}}}}}}}}}}}}}} }` + 2;</script>',
    '<style>a { margin: -20px -1.5em +2px } @media x { b { c: "</styles>" } }</style>d',
    '<p style="color: red; top: -1px &amp; x">a</p><p style=color:red>b</p>',
    '<p a = "b" c=d e f=\'g\'h=i / ><p =x ==y a"b=c>j',
    '<p\ta\nb\x0cc>d</p\n>',
    '<br/><br / ><img src=a/b.png/>',
    '<!DOCTYPE html><!doctype HTML PUBLIC "-//W3C//DTD HTML 4.01//EN">',
    '<!DOCTYPEhtml><!DOCTYPE html SYSTEM "a>b">c',
    '<a<b>c<1>d< e<>f<',
    '<p>unfinished <a href="x',
    '<!-- unfinished',
    '<script>unfinished',
]

# Pieces that random pages are made of.
PIECES = ['<p class="a">', '</p>', '<a href=x title=\'y\'>', '<!--', '-->', '--!>', '<!-->', '-', '>', '<',
          '</', '<!DOCTYPE html>', '<?php ?>', '&amp;', '&amp', '&notit;', '&foo;', '&#65',
          '&', '=', '"', "'", ' ', '\n', '/', 'text', '<title>', '</title>', '<textarea>', '</textarea>',
          '<xmp>', '</xmp>', '<script>', '</script>', '</scr', '<script ', '</script ', '<style>', '</style>',
          '{', '}', ':', ';', 'a', '`', '${', '/*', '*/', '//', 'x = 1;', '<p style="', '@media x',
          '<iframe>', '</iframe>', '<!-- <script>', '</ >', '<!x>']


def generated_pages(count=200):
    rng = random.Random(35)
    pages = list(TRICKY)
    for _ in range(count):
        pieces = [rng.choice(PIECES) for _ in range(rng.randint(1, 40))]
        # Closed at the end, so that what an unfinished end would excuse is
        # seen too.
        pages.append(''.join(pieces) + '\n<p>end</p>')
    return pages


def describe(text, i):
    return '%r at %d (%r)' % (text, i, text[i])


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    syntaxkinds = sys.argv[1]
    named = sys.argv[2:]
    pages = [(path, read_page(path)) for path in named] if named else []
    if not named:
        found = list(machine_pages())
        if not found:
            print('no HTML files on this machine; only the generated pages are compared')
        pages += [(path, read_page(path)) for path in found]
        pages += [('generated page %d' % n, text) for n, text in enumerate(generated_pages())]
    failures = 0
    characters = 0
    shown = set()
    for name, text in pages:
        characters += len(text)
        found = mismatches(syntaxkinds, text)
        if not found:
            continue
        failures += 1
        print('%s: %d characters differ from the tokenizer' % (name, len(found)))
        reported = 0
        last = -2
        for i, cls, kind in found:
            if i == last + 1:
                last = i
                continue
            last = i
            if reported == 5:
                print('  ...')
                break
            snippet, at = smallest_snippet(syntaxkinds, text, i)
            if snippet in shown:
                continue
            shown.add(snippet)
            reported += 1
            print('  tokenizer: %s, scanner: %s, in %s' % (cls, KIND[kind], describe(snippet, at)))
    print('%d pages, %d characters compared with the tokenizer; %d pages differ'
          % (len(pages), characters, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
