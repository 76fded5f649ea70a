"""Compares drawings before and after a round trip through the host with
ezdxf's reader. For each pair IN OUT prints one line:
  NAME RELEASE in=N out=M added=[TYPES] differs=[WHAT]
where `added` lists the entities and table entries found only in OUT and
`differs` everything of IN that OUT lost or changed, header variables a save
updates ($HANDSEED, $EXTMIN, $EXTMAX) left out. Usage: compare.py IN OUT ..."""
import collections
import sys

import ezdxf
from ezdxf.lldxf.tagwriter import TagCollector

UPDATED = {'$HANDSEED', '$EXTMIN', '$EXTMAX'}


def tags(e, version):
    """Everything ezdxf would write of an entity, its vertices and attributes
    included."""
    collector = TagCollector(dxfversion=version)
    e.export_dxf(collector)
    return [(t.code, tuple(t.value) if isinstance(t.value, (tuple, list)) else t.value)
            for t in collector.tags]


def file_handles(path):
    """Handles (5 and 105) and header variables (with their raw groups) as
    the file itself holds them; ezdxf adds its own on loading older
    releases."""
    with open(path, 'rb') as f:
        lines = [x.strip() for x in f.read().split(b'\n')]
    handles, header = set(), {}
    variable = b''
    for code, value in zip(lines[0::2], lines[1::2]):
        if code == b'0':
            variable = b''
        if code in (b'5', b'105') and variable != b'$HANDSEED':
            handles.add(value.decode('ascii', 'replace').upper())
        elif code == b'9':
            variable = value
            header[value.decode('ascii', 'replace')] = []
        elif variable:
            header[variable.decode('ascii', 'replace')].append((code, value))
    return handles, header


def compare(a_path, b_path):
    a = ezdxf.readfile(a_path)
    b = ezdxf.readfile(b_path)
    differs = []
    if a.dxfversion != b.dxfversion:
        differs.append('release %s -> %s' % (a.dxfversion, b.dxfversion))
    if a.encoding != b.encoding:
        differs.append('encoding %s -> %s' % (a.encoding, b.encoding))
    raw_a, header_a = file_handles(a_path)
    raw_b, header_b = file_handles(b_path)
    for key in sorted(set(header_a) - UPDATED):
        if header_a[key] != header_b.get(key):
            differs.append('header %s' % key)
    for key in sorted(set(header_b) - set(header_a) - UPDATED):
        differs.append('header %s added' % key)
    handles_a = {e.dxf.handle: e for e in a.entitydb.values() if e.dxf.handle in raw_a}
    handles_b = {e.dxf.handle: e for e in b.entitydb.values() if e.dxf.handle in raw_b}
    for h, e in handles_a.items():
        f = handles_b.get(h)
        if f is None:
            differs.append('lost %s %s' % (e.dxftype(), h))
        elif f.dxftype() != e.dxftype():
            differs.append('%s %s became %s' % (e.dxftype(), h, f.dxftype()))
        else:
            ta, tb = tags(e, a.dxfversion), tags(f, b.dxfversion)
            if ta != tb:
                diff = [x for x, y in zip(ta, tb) if x != y][:2] or ['%d vs %d tags' % (len(ta), len(tb))]
                differs.append('%s %s: %s' % (e.dxftype(), h, diff))
    audit = b.audit()  # last: the audit repairs what it finds
    if audit.errors:
        differs.append('audit errors: ' + '; '.join(x.message for x in audit.errors[:3]))
    added = collections.Counter(handles_b[h].dxftype() for h in handles_b if h not in handles_a)
    for table in ('layers', 'linetypes', 'styles', 'dimstyles', 'appids', 'ucs', 'views', 'viewports'):
        names_a = {t.dxf.name for t in getattr(a, table)}
        names_b = {t.dxf.name for t in getattr(b, table)}
        if names_a - names_b:
            differs.append('%s lost %s' % (table, sorted(names_a - names_b)))
    graphic = lambda d: sum(1 for e in d.entitydb.values() if hasattr(e, 'get_layout') or e.dxftype() in ('VERTEX', 'SEQEND', 'ATTRIB'))
    return a.dxfversion, graphic(a), graphic(b), sorted(added.items()), differs


def main(args):
    for a, b in zip(args[0::2], args[1::2]):
        release, n_in, n_out, added, differs = compare(a, b)
        print('%s %s in=%d out=%d added=%s differs=%s' % (a.split('/')[-1], release, n_in, n_out,
                                                           ' '.join('%s:%d' % kv for kv in added),
                                                           differs))


if __name__ == '__main__':
    main(sys.argv[1:])
