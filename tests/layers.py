#!/usr/bin/env python3
"""Fails when a dependency between the sources breaks the layer table.

The table is the one in HACKING.md under "## Layers": each folder with the
folders it may use. Four things are checked:

- every folder that holds sources is in the table, and the table itself
  points one way (no folder may reach itself through it);
- every edge between two folders is one the table allows;
- no file reaches itself through its #include "..." lines;
- no two units use each other, where a unit is a file's name without its
  suffix (A.h and A.cpp are unit A) and unit A uses unit B when a file of A
  includes a file of B, or names a class that B defines in a forward
  declaration (class B; or friend class B;). Forward declarations are how
  two units come to know each other without an include cycle, so they count
  here. Units that use each other today, listed under "Known two-way uses",
  are let through until they are mended; a knot that grows past what is
  listed fails, and one that is gone is reported so that its row goes.

Edges come from the C++ sources' quoted includes (resolved against the
including file's folder, then against the source root, as the compiler
does) and forward declarations; from the Python sources' imports (resolved
against the file's own folder and the folders that it puts on sys.path,
named by their quoted parts from the source root); and from each folder's
CMakeLists.txt, wherever it names a target that another folder's
CMakeLists.txt makes (a library it links, a program it runs). The root
CMakeLists.txt assembles the program from the folders, and its own targets
count for no folder.

    layers.py [SOURCE_ROOT] [--graph]

--graph prints the edges between folders that the sources hold.
"""

import os
import re
import subprocess
import sys

CPP_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.cxx')
PY_SUFFIXES = ('.py',)
CMAKE_NAME = 'CMakeLists.txt'
TABLE_FILE = 'HACKING.md'

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)
# Comments, string and character literals, blanked so that nothing in them
# reads as code; their newlines stay, so that line numbers still hold.
CPP_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)
CPP_TOKEN = re.compile(r'[A-Za-z_]\w*|::|[{};:<>()=,]')
PY_IMPORT = re.compile(r'^[ \t]*(?:from[ \t]+([\w.]+)[ \t]+import|import[ \t]+([\w., \t]+))', re.MULTILINE)
PY_PATH = re.compile(r'^[^#\n]*sys\.path\.(?:insert|append)\(([^\n]*)\)', re.MULTILINE)
CMAKE_MAKES = re.compile(r'\b(?:add_library|add_executable)\(\s*([\w.-]+)|\bvellumark_layer\(\s*([\w.-]+)')
CMAKE_WORD = re.compile(r'[\w.-]+')
# The first word of each call names the target that uses the others.
CMAKE_USES = re.compile(
    r'\b(?:target_link_libraries|add_dependencies|vellumark_layer)\(([^)]*)\)|\$<TARGET_FILE(?:_DIR)?:([\w.-]+)>')


# -- the sources ---------------------------------------------------------------

def tracked_files(root):
    """The files that git tracks or would track, new ones that it does not
    ignore included; without git, those in the tree outside build folders
    (any folder that holds a CMakeCache.txt) and hidden ones."""
    try:
        listed = subprocess.run(['git', '-C', root, 'ls-files', '-z', '--cached', '--others', '--exclude-standard'],
                                capture_output=True, check=True)
        paths = [p for p in listed.stdout.decode().split('\0') if p]
    except (OSError, subprocess.CalledProcessError):
        paths = []
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [d for d in subfolders if not d.startswith('.')
                             and not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt'))]
            paths += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    paths = [p.replace(os.sep, '/') for p in paths]
    # A file deleted in the work tree but not yet in git is gone.
    return sorted(p for p in paths if os.path.isfile(os.path.join(root, p)))


def read(root, path):
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
        return f.read()


def folder_of(path):
    """The folder that a file belongs to in the table: each folder of
    platform/ is one, every other top-level folder is one with all that it
    holds, and the root's own files are '.'."""
    parts = path.split('/')[:-1]
    if parts[:1] == ['platform']:
        # platform/ itself only gathers its folders, as the root does.
        return '/'.join(parts[:2]) if len(parts) > 1 else '.'
    return parts[0] if parts else '.'


def unit_of(path):
    return os.path.splitext(path)[0]


def line_at(text, offset):
    return text.count('\n', 0, offset) + 1


class Edge:
    """Why one file depends on another: what it does, and where."""

    def __init__(self, path, line, how):
        self.path, self.line, self.how = path, line, how

    def __str__(self):
        return '%s (%s:%d)' % (self.how, self.path, self.line)


class Graph:
    def __init__(self):
        self.edges = {}

    def add_node(self, node):
        self.edges.setdefault(node, {})

    def add(self, source, target, edge):
        self.add_node(target)
        self.edges.setdefault(source, {}).setdefault(target, edge)

    def targets(self, node):
        return self.edges.get(node, {})


# -- C++ -------------------------------------------------------------------------

def resolve(root_files, here, name):
    for candidate in (os.path.normpath(os.path.join(here, name)), os.path.normpath(name)):
        candidate = candidate.replace(os.sep, '/')
        if candidate in root_files:
            return candidate
    return None


def cpp_declarations(text):
    """The classes that a file defines at namespace scope, each as (name,
    line), and those that it declares without defining them, each as (name,
    line, whether as a friend)."""
    code = CPP_NOISE.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)
    code = re.sub(r'^[ \t]*#[^\n]*', '', code, flags=re.MULTILINE)
    tokens = [(m.group(0), m.start()) for m in CPP_TOKEN.finditer(code)]
    defined, declared = [], []
    # What each open brace belongs to: a namespace, or anything else.
    braces = []
    pending_namespace = False
    i = 0
    while i < len(tokens):
        word, at = tokens[i]
        if word == 'namespace' or (word == 'extern' and i + 1 < len(tokens) and tokens[i + 1][0] == '{'):
            pending_namespace = True
        elif word == '{':
            braces.append(pending_namespace)
            pending_namespace = False
        elif word == '}':
            if braces:
                braces.pop()
        elif word == ';':
            pending_namespace = False
        elif word in ('class', 'struct') and i + 1 < len(tokens) and (i == 0 or tokens[i - 1][0] != 'enum'):
            # class [attributes or macros] Name [final] [: bases] { or ;
            j = i + 1
            name = None
            while j < len(tokens) and re.match(r'\w', tokens[j][0]):
                name = tokens[j]
                j += 1
                if tokens[j - 1][0] == 'final':
                    name = tokens[j - 2]
            follow = tokens[j][0] if j < len(tokens) else ''
            if name and follow == ';':
                friend = i > 0 and tokens[i - 1][0] == 'friend'
                declared.append((name[0], line_at(code, name[1]), friend))
            elif name and follow in ('{', ':') and all(braces):
                # A base list ends at the class's brace; a ':' that begins one
                # is a definition only if a brace comes before any ';'.
                k = j
                while k < len(tokens) and tokens[k][0] not in ('{', ';'):
                    k += 1
                if k < len(tokens) and tokens[k][0] == '{':
                    defined.append((name[0], line_at(code, name[1])))
        i += 1
    return defined, declared


def add_cpp(graph, root, sources, definers):
    known = set(sources)
    for path in sources:
        text = read(root, path)
        here = os.path.dirname(path)
        for match in INCLUDE.finditer(text):
            target = resolve(known, here, match.group(1))
            if target:
                graph.add(path, target, Edge(path, line_at(text, match.start()), 'includes ' + match.group(1)))
        for name, line, friend in cpp_declarations(text)[1]:
            for target in definers_of(definers, name, path):
                if unit_of(target) != unit_of(path):
                    how = 'befriends class %s' if friend else 'declares class %s'
                    graph.add(path, target, Edge(path, line, how % name))


def class_definers(root, sources):
    definers = {}
    for path in sources:
        for name, _ in cpp_declarations(read(root, path))[0]:
            definers.setdefault(name, set()).add(path)
    return definers


def definers_of(definers, name, path):
    """The files that define the class a forward declaration names: one in
    the declaring file's folder when there is one, else wherever it is. A
    name defined in several places outside counts for all of them: an edge
    too many can only be mended by a name that says which one it is."""
    found = definers.get(name, set())
    near = [f for f in found if os.path.dirname(f) == os.path.dirname(path)]
    return sorted(near or found)


# -- Python ------------------------------------------------------------------------

def add_python(graph, root, sources):
    modules = {}
    for path in sources:
        modules.setdefault(os.path.dirname(path), {})[os.path.splitext(os.path.basename(path))[0]] = path
    for path in sources:
        text = read(root, path)
        places = [os.path.dirname(path)]
        for match in PY_PATH.finditer(text):
            parts = re.findall(r'"([^"]*)"|\'([^\']*)\'', match.group(1))
            parts = [a or b for a, b in parts]
            if parts:
                places.append('/'.join(parts))
        for match in PY_IMPORT.finditer(text):
            names = [match.group(1)] if match.group(1) else re.split(r'[ \t]*,[ \t]*', match.group(2).strip())
            for name in names:
                first = name.split()[0].split('.')[0]
                for place in places:
                    target = modules.get(place, {}).get(first)
                    if target and target != path:
                        graph.add(path, target, Edge(path, line_at(text, match.start()), 'imports ' + first))
                        break


# -- CMake ---------------------------------------------------------------------------

def add_cmake(graph, root, lists):
    makers = {}
    for path in lists:
        if path == CMAKE_NAME:
            continue
        for match in CMAKE_MAKES.finditer(read(root, path)):
            name = match.group(1) or 'vellumark_' + match.group(2)
            makers[name] = path
    for path in lists:
        text = read(root, path)
        if path == CMAKE_NAME:
            continue
        for match in CMAKE_USES.finditer(text):
            names = CMAKE_WORD.findall(match.group(1))[1:] if match.group(1) is not None else [match.group(2)]
            for name in names:
                target = makers.get(name)
                if target and target != path:
                    graph.add(path, target, Edge(path, line_at(text, match.start()), 'uses target ' + name))


# -- the table ---------------------------------------------------------------------

def first_table(text, heading):
    """The cells of the body rows of the first Markdown table under a
    heading, each cell as the `names` it holds; None without the heading."""
    lines = text.splitlines()
    if heading not in (line.strip() for line in lines):
        return None
    rows = []
    for line in lines[[line.strip() for line in lines].index(heading) + 1:]:
        line = line.strip()
        if line.startswith('#'):
            break
        if not line.startswith('|'):
            if rows:
                break
            continue
        if set(line) <= set('|-: '):
            continue
        rows.append([re.findall(r'`([^`]+)`', cell) for cell in line.strip('|').split('|')])
    return rows[1:]  # the heading row names nothing


def read_table(root):
    """Each folder with those it may use, and the known two-way uses, each
    a set of units."""
    text = read(root, TABLE_FILE)
    rows = first_table(text, '## Layers')
    if rows is None:
        raise SystemExit('%s has no "## Layers" section' % TABLE_FILE)
    allowed = {}
    for cells in rows:
        if len(cells) >= 2 and len(cells[0]) == 1:
            allowed[cells[0][0].rstrip('/')] = {name.rstrip('/') for name in cells[-1]}
    exceptions = [set(cells[0]) for cells in first_table(text, '### Known two-way uses (to be removed)') or []
                  if cells and len(cells[0]) >= 2]
    return allowed, exceptions


# -- cycles --------------------------------------------------------------------------

def strongly_connected(graph):
    """The parts of the graph in which every node reaches every other, those
    of more than one node or with a node that reaches itself (Tarjan's
    algorithm, without recursion so that long chains cannot overflow)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = 0
    for start in sorted(graph.edges):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.targets(start))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.targets(child)))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                part = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.add(member)
                    if member == node:
                        break
                if len(part) > 1 or node in graph.targets(node):
                    found.append(part)
    return found


def cycle_through(graph, part, start):
    """A shortest way from start back to itself within the part."""
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph.targets(node)):
            if child == start:
                way = [node]
                while previous[way[-1]] is not None:
                    way.append(previous[way[-1]])
                return list(reversed(way)) + [start]
            if child in part and child not in previous:
                previous[child] = node
                queue.append(child)
    raise AssertionError('a strongly connected part without a cycle')


def describe_cycles(kind, graph, part):
    """Cycles of the part until each of its nodes is on one, each edge with
    its reason."""
    lines = []
    covered = set()
    for start in sorted(part):
        if start in covered:
            continue
        cycle = cycle_through(graph, part, start)
        covered.update(cycle)
        lines.append('%s: %s' % (kind, ' -> '.join(cycle)))
        for source, target in zip(cycle, cycle[1:]):
            lines.append('    %s %s' % (source, graph.targets(source)[target]))
    return '\n'.join(lines)


def lift(graph, group):
    """The graph between groups of nodes, each edge with one of its reasons."""
    lifted = Graph()
    for source, targets in graph.edges.items():
        lifted.add_node(group(source))
        for target, edge in targets.items():
            if group(source) != group(target):
                lifted.add(group(source), group(target), edge)
    return lifted


def knots(exceptions):
    """The listed two-way uses, those that share a unit merged."""
    merged = []
    for units in exceptions:
        joined = set(units)
        for other in [k for k in merged if k & joined]:
            merged.remove(other)
            joined |= other
        merged.append(joined)
    return merged


# -- the check ------------------------------------------------------------------------

def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..'))
    files = tracked_files(root)
    cpp = [p for p in files if p.endswith(CPP_SUFFIXES)]
    python = [p for p in files if p.endswith(PY_SUFFIXES)]
    lists = [p for p in files if os.path.basename(p) == CMAKE_NAME]
    if not cpp:
        print('no sources found under %s' % root)
        return 1

    includes = Graph()
    for path in cpp:
        includes.add_node(path)
    add_cpp(includes, root, cpp, {})
    everything = Graph()
    add_cpp(everything, root, cpp, class_definers(root, cpp))
    add_python(everything, root, python)
    add_cmake(everything, root, lists)
    for path in cpp + python + lists:
        everything.add_node(path)
    folders = lift(everything, folder_of)
    if '--graph' in sys.argv:
        for source in sorted(folders.edges):
            print('%s: %s' % (source, ' '.join(sorted(folders.targets(source)))))
        return 0

    allowed, exceptions = read_table(root)
    failures = []
    table = Graph()
    for source, targets in allowed.items():
        table.add_node(source)
        for target in targets:
            if target not in allowed:
                failures.append('the table lets %s use %s, which is not a row of it' % (source, target))
            table.add(source, target, Edge(TABLE_FILE, 0, 'may use'))
    for part in strongly_connected(table):
        failures.append('the table lets folders reach themselves: %s' % ', '.join(sorted(part)))
    for folder in sorted(folders.edges):
        if folder not in allowed and folder != '.':
            failures.append('%s holds sources but is not in the table in %s: add a row saying what it may use'
                            % (folder, TABLE_FILE))
    for source in sorted(folders.edges):
        for target, edge in sorted(folders.targets(source).items()):
            if source in allowed and target not in allowed.get(source, ()) and target != '.':
                failures.append('%s may not use %s: %s\n    (%s lists what each folder may use)'
                                % (source, target, edge, TABLE_FILE))

    for part in strongly_connected(includes):
        failures.append(describe_cycles('include cycle', includes, part))

    units = lift(only_cpp(everything, set(cpp)), unit_of)
    listed = knots(exceptions)
    seen = set()
    for part in strongly_connected(units):
        seen.update(i for i, k in enumerate(listed) if part & k)
        if not any(part <= k for k in listed):
            failures.append(describe_cycles('units that use each other', units, part))
    notes = ['known two-way use no longer found, its row in %s can go: %s'
             % (TABLE_FILE, ', '.join(sorted(k))) for i, k in enumerate(listed) if i not in seen]

    for failure in failures:
        print(failure)
    for note in notes:
        print('note: ' + note)
    if failures:
        return 1
    print('%d files in %d folders: every edge allowed, no include cycle, no two units that use each other '
          'beyond the %d known' % (len(everything.edges), len(folders.edges), len(exceptions)))
    return 0


def only_cpp(graph, cpp):
    kept = Graph()
    for source, targets in graph.edges.items():
        if source in cpp:
            kept.add_node(source)
            for target, edge in targets.items():
                if target in cpp:
                    kept.add(source, target, edge)
    return kept


if __name__ == '__main__':
    sys.exit(main())
