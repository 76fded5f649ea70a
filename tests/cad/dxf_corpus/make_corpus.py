"""Writes the round-trip corpus: one drawing per release with every entity
kind ezdxf writes in it, tables and properties the host does not model, and
an R12 drawing in Shift_JIS. Usage: make_corpus.py OUT_DIR"""
import os
import sys

import ezdxf
from ezdxf import colors
from ezdxf.math import Vec3

RELEASES = ['R12', 'R2000', 'R2004', 'R2007', 'R2010', 'R2013', 'R2018']


def populate(doc, jp):
    modern = doc.dxfversion > 'AC1009'
    doc.layers.add('境界' if jp else 'BOUNDARY', color=1, linetype='DASHED')
    doc.layers.add('TEXT', color=3, linetype='CENTER')
    doc.appids.add('FOREIGN_APP')
    style = doc.styles.add('JP', font='msgothic.ttc')
    style.dxf.width = 0.8
    msp = doc.modelspace()
    props = {'layer': 'TEXT', 'color': 5, 'linetype': 'DASHED', 'ltscale': 2.5, 'thickness': 1.5}
    if modern:
        props.update({'lineweight': 35, 'true_color': colors.rgb2int((200, 100, 50)),
                      'transparency': 0x02000080})
    line = msp.add_line((0, 0), (100, 0), dxfattribs=props)
    line.set_xdata('FOREIGN_APP', [(1000, 'kept'), (1040, 3.25), (1070, 7),
                                   (1010, (1, 2, 3)), (1071, 123456)])
    msp.add_line((0, 0), (0, 50), dxfattribs={'invisible': 1})
    msp.add_circle((10, 10), 5, dxfattribs={'extrusion': (0, 0, -1)})
    msp.add_arc((20, 20), 4, 30, 200)
    msp.add_text('地番 12-3' if jp else 'LOT 12-3', dxfattribs={'style': 'JP', 'height': 2.5,
                                                              'layer': 'TEXT', 'width': 0.8,
                                                              'oblique': 15})
    msp.add_text('mirrored', dxfattribs={'extrusion': (0, 0, -1), 'insert': (5, 5)})
    msp.add_point((1, 1))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(2, 0), (3, 0), (2, 1), (3, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], close=True)
    msp.add_polyline2d([(0, 0), (5, 5)], dxfattribs={'extrusion': (0, 0.6, 0.8)})
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
    mesh = msp.add_polymesh((3, 3))
    for m in range(3):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m, n, m * n))
    face = msp.add_polyface()
    face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    block = doc.blocks.new('PARCEL_MARK', base_point=(0, 0))
    block.add_circle((0, 0), 1)
    block.add_attdef('NUMBER', (0, -2), dxfattribs={'height': 1.0})
    ref = msp.add_blockref('PARCEL_MARK', (30, 30))
    ref.add_auto_attribs({'NUMBER': '一' if jp else 'ONE'})
    msp.add_blockref('PARCEL_MARK', (40, 30), dxfattribs={'xscale': -1, 'yscale': 1})
    msp.add_blockref('PARCEL_MARK', (50, 30), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 30})
    dim = msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(100, 0))
    dim.render()
    layout = doc.layouts.new('Sheet')
    layout.add_line((0, 0), (200, 100))
    layout.add_text('paper', dxfattribs={'insert': (5, 5)})
    if not modern:
        return
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (5, 0, 0.2, 0.4, 0), (5, 5, 0, 0, 0)], format='xyseb',
                       close=True)
    msp.add_lwpolyline([(0, 0), (1, 1)], dxfattribs={'extrusion': (0, 0, -1), 'elevation': 2})
    msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5, start_param=0, end_param=3)
    msp.add_spline([(0, 0), (10, 10), (20, 0), (30, 10)])
    msp.add_mtext('面積\\P123.45 m²' if jp else 'AREA\\P123.45', dxfattribs={'char_height': 2.5,
                                                                          'insert': (0, 60)})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    edge = msp.add_hatch(color=4)
    path = edge.paths.add_edge_path()
    path.add_line((0, 0), (10, 0))
    path.add_arc((5, 0), 5, 0, 180)
    msp.add_leader([(0, 0), (4, 3), (9, 3)])
    msp.add_xline((0, 0), (1, 1))
    msp.add_ray((0, 0), (1, 0))
    msp.add_mline([(0, 0), (10, 0), (10, 10)])
    image_def = doc.add_image_def('survey.png', size_in_pixel=(640, 480))
    msp.add_image(image_def, insert=(0, 0), size_in_units=(6.4, 4.8))
    msp.add_wipeout([(0, 0), (4, 0), (4, 4)])
    xrecord = doc.rootdict.add_xrecord('FOREIGN_DATA')
    xrecord.reset([(1, 'record text'), (40, 2.5), (1071, 5), (1000, 'xdata-like')])
    group = doc.groups.new('PARCEL')
    group.extend([line])


def main(out):
    os.makedirs(out, exist_ok=True)
    for release in RELEASES:
        doc = ezdxf.new(release, setup=True)
        populate(doc, jp=release >= 'R2007')
        doc.saveas(os.path.join(out, '%s.dxf' % release.lower()))
    for release in ('R12', 'R2000'):
        doc = ezdxf.new(release, setup=True)
        doc.encoding = 'cp932'  # $DWGCODEPAGE ANSI_932, texts in Shift_JIS
        populate(doc, jp=True)
        doc.saveas(os.path.join(out, '%s_sjis.dxf' % release.lower()))


if __name__ == '__main__':
    main(sys.argv[1])
