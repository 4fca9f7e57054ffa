#!/usr/bin/env python3
"""Fails when the quoted includes of the sources form a cycle.

Every source file's #include "..." lines are read, each resolved against the
including file's folder first and then against the source root, as the
compiler does. Two graphs are checked: one between files, and one between
folders, where each folder of platform/ counts as a folder of its own. A
cycle in either is printed, one include per line, and the check fails.

    include_cycles.py [SOURCE_ROOT]
"""

import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.cxx')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def tracked_sources(root):
    """The sources that git tracks; without git, those in the tree outside
    build folders (any folder that holds a CMakeCache.txt) and hidden ones."""
    try:
        listed = subprocess.run(['git', '-C', root, 'ls-files', '-z'], capture_output=True, check=True)
        paths = [p for p in listed.stdout.decode().split('\0') if p]
    except (OSError, subprocess.CalledProcessError):
        paths = []
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [d for d in subfolders if not d.startswith('.')
                             and not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt'))]
            paths += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(p.replace(os.sep, '/') for p in paths if p.endswith(SOURCE_SUFFIXES))


def folder_of(path):
    parts = path.split('/')[:-1]
    if parts[:1] == ['platform'] and len(parts) > 1:
        return '/'.join(parts[:2])
    return '/'.join(parts) or '.'


def include_graph(root, sources):
    """Each file to the files it includes, each with the line of the include."""
    known = set(sources)
    graph = {}
    for path in sources:
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        edges = {}
        here = os.path.dirname(path)
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            line = text.count('\n', 0, match.start()) + 1
            for candidate in (os.path.normpath(os.path.join(here, name)), os.path.normpath(name)):
                candidate = candidate.replace(os.sep, '/')
                if candidate in known:
                    edges.setdefault(candidate, (path, line))
                    break
        graph[path] = edges
    return graph


def folder_graph(graph):
    folders = {}
    for path, edges in graph.items():
        source = folder_of(path)
        folders.setdefault(source, {})
        for target, where in edges.items():
            destination = folder_of(target)
            if destination != source:
                folders[source].setdefault(destination, where)
    return folders


def cycles(graph):
    """One cycle, as a list of nodes that ends where it starts, for every
    strongly connected part of the graph that has one (Tarjan's algorithm,
    without recursion so that long chains of includes cannot overflow)."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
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
                    work.append((child, iter(sorted(graph.get(child, {})))))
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
                if len(part) > 1 or node in graph.get(node, {}):
                    found.append(cycle_within(graph, part))
    return found


def cycle_within(graph, part):
    """A shortest way from the part's first node back to itself."""
    start = min(part)
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph.get(node, {})):
            if child == start:
                way = [node]
                while previous[way[-1]] is not None:
                    way.append(previous[way[-1]])
                return list(reversed(way)) + [start]
            if child in part and child not in previous:
                previous[child] = node
                queue.append(child)
    raise AssertionError('a strongly connected part without a cycle')


def describe(kind, graph, cycle):
    lines = ['%s cycle: %s' % (kind, ' -> '.join(cycle))]
    for source, target in zip(cycle, cycle[1:]):
        path, line = graph[source][target]
        lines.append('    %s includes %s (%s:%d)' % (source, target, path, line))
    return '\n'.join(lines)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    sources = tracked_sources(root)
    if not sources:
        print('no sources found under %s' % root)
        return 1
    files = include_graph(root, sources)
    folders = folder_graph(files)
    reports = [describe('folder', folders, c) for c in cycles(folders)]
    reports += [describe('file', files, c) for c in cycles(files)]
    for report in reports:
        print(report)
    if reports:
        return 1
    print('%d files in %d folders, no include cycle' % (len(files), len(folders)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
