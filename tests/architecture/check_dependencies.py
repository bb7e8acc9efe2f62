#!/usr/bin/env python3
"""Checks the direction of dependencies over the targets' link graph and the sources' includes.

Rules:
- a window-free layer (backup/core, reports/core, shared/core and the report engine's model,
  expression, fill, render and export layers) reaches no Qt Widgets: not by link, not by a
  Widgets header, not by a header of a target that links Widgets;
- platform uses no shared, backup or reports; shared uses no backup or reports; backup and
  reports do not use each other; a core uses no ui.

--links names a file written at configure time: "widgets-headers|H,H,...", then one target a
line, "name|folders below src/|direct links" (an alias is "alias||target").
"""
import argparse
import os
import re
import sys

WINDOW_FREE = re.compile(r'^(backup|reports|shared)/core(/|$)|^platform/report/(model|expr\w*|fill|render|export)(/|$)')
WIDGETS_TARGETS = {'Qt6::Widgets', 'Qt::Widgets', 'Qt6::PrintSupport', 'Qt::PrintSupport'}
PROGRAMS = ('backup', 'reports')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')


def read_links(path):
    widgets_headers = set()
    targets = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                continue
            name, folders, links = (line.split('|') + ['', ''])[:3]
            if name == 'widgets-headers':
                widgets_headers = {h for h in folders.split(',') if h}
                continue
            targets[name] = ([d for d in folders.split(',') if d], [l for l in links.split(',') if l])
    return widgets_headers, targets


def widgets_path(targets, start):
    """The link chain from start to Qt Widgets, or None."""
    stack = [(start, [start])]
    seen = set()
    while stack:
        name, path = stack.pop()
        if name in WIDGETS_TARGETS:
            return path
        if name in seen:
            continue
        seen.add(name)
        for link in targets.get(name, ([], []))[1]:
            stack.append((link, path + [link]))
    return None


def upward(frm, to):
    """Why a use of folder `to` from folder `frm` points up a layer, or None."""
    a, b = frm.split('/'), to.split('/')
    if a[0] == 'platform' and b[0] in ('shared',) + PROGRAMS:
        return 'platform uses ' + b[0]
    if a[0] == 'shared' and b[0] in PROGRAMS:
        return 'shared uses ' + b[0]
    if a[0] in PROGRAMS and b[0] in PROGRAMS and a[0] != b[0]:
        return a[0] + ' uses ' + b[0]
    if a[0] in ('shared',) + PROGRAMS and len(a) > 1 and a[1] == 'core' and len(b) > 1 and b[1] == 'ui':
        return 'a core uses a ui'
    return None


def owner_of(folder_targets, folder):
    best = None
    for f, t in folder_targets.items():
        if (folder == f or folder.startswith(f + '/')) and (best is None or len(f) > len(best[0])):
            best = (f, t)
    return best[1] if best else None


def check(src, links_path):
    widgets_headers, targets = read_links(links_path)
    faults = []
    folder_targets = {}
    for name, (folders, links) in targets.items():
        for f in folders:
            folder_targets[f] = name

    for name, (folders, links) in sorted(targets.items()):
        for folder in folders:
            if WINDOW_FREE.search(folder):
                path = widgets_path(targets, name)
                if path:
                    faults.append('link: %s (%s) reaches Qt Widgets: %s' % (name, folder, ' -> '.join(path)))
            for link in links:
                real = link
                while real in targets and not targets[real][0] and len(targets[real][1]) == 1 and '::' in real:
                    real = targets[real][1][0]
                for to in targets.get(real, ([], []))[0]:
                    why = upward(folder, to)
                    if why:
                        faults.append('link: %s (%s) -> %s (%s): %s' % (name, folder, real, to, why))

    for root, dirs, files in os.walk(src):
        dirs.sort()
        for fname in sorted(files):
            if not fname.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(root, fname)
            rel = os.path.relpath(full, src).replace(os.sep, '/')
            folder = os.path.dirname(rel)
            window_free = bool(WINDOW_FREE.search(folder))
            with open(full, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = m.group(2)
                    where = '%s:%d' % (rel, number)
                    if window_free and header.split('/')[-1] in widgets_headers and (
                            '/' not in header or header.startswith(('QtWidgets/', 'QtPrintSupport/'))):
                        faults.append('include: %s includes %s, a Qt Widgets header' % (where, header))
                    if m.group(1) != '"' or '/' not in header:
                        continue
                    to = os.path.dirname(header)
                    if to.split('/')[0] not in ('platform', 'shared') + PROGRAMS:
                        continue
                    why = upward(folder, to)
                    if why:
                        faults.append('include: %s includes %s: %s' % (where, header, why))
                    elif window_free and not WINDOW_FREE.search(to):
                        # A window-free header's own links are checked above.
                        owner = owner_of(folder_targets, to)
                        path = widgets_path(targets, owner) if owner else None
                        if path:
                            faults.append('include: %s includes %s, whose target reaches Qt Widgets: %s'
                                          % (where, header, ' -> '.join(path)))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--src', required=True)
    parser.add_argument('--links', required=True)
    parser.add_argument('--self-test', action='store_true',
                        help='the tree breaks rules on purpose: expect exactly the faults in expected.txt')
    args = parser.parse_args()
    faults = check(args.src, args.links)
    if args.self_test:
        expected_path = os.path.join(os.path.dirname(args.links), 'expected.txt')
        with open(expected_path, encoding='utf-8') as f:
            expected = {l.strip() for l in f if l.strip()}
        found = set(faults)
        for miss in sorted(expected - found):
            print('not caught: ' + miss)
        for extra in sorted(found - expected):
            print('unexpected: ' + extra)
        return 0 if found == expected else 1
    for fault in faults:
        print(fault)
    if faults:
        print('%d dependencies point the wrong way' % len(faults))
        return 1
    print('dependencies point one way')
    return 0


if __name__ == '__main__':
    sys.exit(main())
