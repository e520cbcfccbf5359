#!/usr/bin/env python3
"""The peer of bench/anaproject/run: the same project files through
configparser. write FILE N: a project of N sources with the sections of an
analyser project; read FILE: the file parsed and its sources walked; prj
FILE CONFIG: an IDE project parsed and its configuration's members split."""
import configparser
import sys


def parser():
    p = configparser.ConfigParser(interpolation=None, strict=False)
    p.optionxform = str
    return p


def write(path, n):
    p = parser()
    p['Header'] = {'OutputDir': '/w/p', 'FullPathName': '/w/p/b.anp', 'VersionInfo': 'V50.10.0.0'}
    p['Elements\\Num'] = {'SrcNum': str(n), 'StkNum': '0', 'HNum': '0'}
    p['Elements\\Src'] = {'File%d' % (i + 1): '\\w\\p\\src\\file%05d.c*c' % i for i in range(n)}
    p['Option\\Int'] = {'SelectedTool': '0', 'WarningLevel': '2', 'b_STACKCALC': '0', 'DefaultView': '0'}
    for k in ('CompOptCcdrive', 'CompOptAnsi32', 'CompOptCcdrive817'):
        p['Options\\' + k] = {'Key%d' % i: str(i) for i in range(40)}
        for g in '01234ZP':
            p['Options\\%s\\OptLev%s' % (k, g)] = {'Key%d' % i: str(i) for i in range(18)}
    with open(path, 'w', newline='\r\n') as f:
        p.write(f, space_around_delimiters=False)


def read(path):
    p = parser()
    p.read(path, encoding='latin-1')
    n = int(p['Elements\\Num']['SrcNum'])
    src = p['Elements\\Src']
    paths = [src['File%d' % (i + 1)].split('*')[0] for i in range(n)]
    print(len(paths))


def prj(path, config):
    p = parser()
    p.read(path, encoding='latin-1')
    m = p['MEMBER-' + config]
    count = 0
    for k, v in m.items():
        if k.startswith('F') and ' ' in v:
            count += 1
            v.split(' ', 3)
    print(count)


if __name__ == '__main__':
    {'write': lambda: write(sys.argv[2], int(sys.argv[3])), 'read': lambda: read(sys.argv[2]),
     'prj': lambda: prj(sys.argv[2], sys.argv[3])}[sys.argv[1]]()
