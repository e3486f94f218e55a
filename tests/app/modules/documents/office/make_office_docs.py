#!/usr/bin/env python3
"""Writes one Office package (or a hostile or broken file) for the tests.

make_office_docs.py KIND OUTPUT [PICTURE ...]
The pictures are real files made by the test; they go into the kind's media
folder under their own names.
"""
import os
import stat
import struct
import sys
import zipfile

CT = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="jpg" ContentType="image/jpeg"/>'
      '<Default Extension="png" ContentType="image/png"/><Default Extension="gif" ContentType="image/gif"/>'
      '<Override PartName="/{main}" ContentType="{ctype}"/></Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="{main}"/></Relationships>')
W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
WP = 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing'
A = 'http://schemas.openxmlformats.org/drawingml/2006/main'
PIC = 'http://schemas.openxmlformats.org/drawingml/2006/picture'


def drawing(i):
    return (f'<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1828800" cy="1371600"/><wp:docPr id="{i}" name="P{i}"/>'
            f'<a:graphic><a:graphicData uri="{PIC}"><pic:pic><pic:nvPicPr><pic:cNvPr id="{i}" name="P{i}"/>'
            f'<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdImg{i}"/><a:stretch><a:fillRect/>'
            f'</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="1371600"/>'
            f'</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>'
            f'</a:graphic></wp:inline></w:drawing></w:r></w:p>')


def word(z, pictures):
    pics = [p for p in pictures if not p.lower().endswith('.gif')]
    body = '<w:p><w:r><w:t>Quarterly report with pictures</w:t></w:r></w:p>'
    body += ''.join(drawing(i + 1) for i in range(len(pics)))
    doc = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document xmlns:w="{W}" xmlns:r="{R}" '
           f'xmlns:wp="{WP}" xmlns:a="{A}" xmlns:pic="{PIC}"><w:body>{body}</w:body></w:document>')
    rels = ''.join(f'<Relationship Id="rIdImg{i + 1}" Type="{R}/image" Target="media/{os.path.basename(p)}"/>'
                   for i, p in enumerate(pics))
    z.writestr('[Content_Types].xml', CT.format(main='word/document.xml', ctype='application/vnd.openxmlformats-'
                                                'officedocument.wordprocessingml.document.main+xml'))
    z.writestr('_rels/.rels', RELS.format(main='word/document.xml'))
    z.writestr('word/document.xml', doc)
    z.writestr('word/_rels/document.xml.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels}'
               '</Relationships>')
    return 'word'


def simple(part, main, ctype):
    def write(z, pictures):
        z.writestr('[Content_Types].xml', CT.format(main=main, ctype=ctype))
        z.writestr('_rels/.rels', RELS.format(main=main))
        z.writestr(main, '<?xml version="1.0" encoding="UTF-8"?>\n<root>' + 'x' * 64 + '</root>')
        return part
    return write


KINDS = {
    'docx': word,
    'xlsx': simple('xl', 'xl/workbook.xml', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml'),
    'pptx': simple('ppt', 'ppt/presentation.xml',
                   'application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml'),
    'vsdx': simple('visio', 'visio/document.xml', 'application/vnd.ms-visio.drawing.main+xml'),
}


def package(kind, out, pictures, extra=None, level=6):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        part = KINDS[kind](z, pictures)
        for p in pictures:
            with open(p, 'rb') as f:
                z.writestr(f'{part}/media/{os.path.basename(p)}', f.read())
        if extra:
            extra(z)


def symlink_entry(z, name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    z.writestr(info, target)


def hostile(z):
    z.writestr('../evil-parent.txt', 'parent')
    z.writestr('../../evil-grandparent.txt', 'grandparent')
    z.writestr('/tmp/evil-absolute.txt', 'absolute')
    z.writestr('word/media/../../../../evil-climb.png', 'climb')
    z.writestr('..\\evil-backslash.txt', 'backslash')
    symlink_entry(z, 'word/media/link.png', '/etc/passwd')
    symlink_entry(z, 'escape', '../../../..')
    z.writestr('escape/evil-through-link.txt', 'through')


def bomb(z):
    info = zipfile.ZipInfo('word/media/bomb.png')
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, 'w', force_zip64=True) as f:
        block = b'\0' * (1 << 20)
        for _ in range(64):
            f.write(block)


def compound(out, stream):
    """A compound file with one empty stream of that name (as encrypted packages have)."""
    sector = 512
    header = bytearray(sector)
    header[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
    struct.pack_into('<HHHHH', header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIII', header, 40, 0, 1, 1, 0, 0, 0x1000, 0xFFFFFFFE, 0)
    struct.pack_into('<II', header, 64, 0xFFFFFFFE, 0)
    struct.pack_into('<I', header, 76, 0)
    for i in range(1, 109):
        struct.pack_into('<I', header, 76 + 4 * i, 0xFFFFFFFF)
    fat = bytearray(b'\xff' * sector)
    struct.pack_into('<II', fat, 0, 0xFFFFFFFD, 0xFFFFFFFE)

    def entry(name, kind, child):
        e = bytearray(128)
        encoded = (name + '\0').encode('utf-16-le')
        e[0:len(encoded)] = encoded
        struct.pack_into('<HBB', e, 64, len(encoded), kind, 1)
        struct.pack_into('<III', e, 68, 0xFFFFFFFF, 0xFFFFFFFF, child)
        struct.pack_into('<II', e, 116, 0xFFFFFFFE if kind == 5 else 0, 0)
        return e
    directory = entry('Root Entry', 5, 1) + entry(stream, 2, 0xFFFFFFFF) + bytes(256)
    with open(out, 'wb') as f:
        f.write(header + fat + directory)


def main():
    kind, out, pictures = sys.argv[1], sys.argv[2], sys.argv[3:]
    if kind in KINDS:
        package(kind, out, pictures)
    elif kind == 'docx-level9':
        package('docx', out, pictures, level=9)
    elif kind == 'hostile':
        package('docx', out, pictures, hostile)
    elif kind.startswith('unsafe:'):
        # One entry of the name after the colon, beside a whole document.
        package('docx', out, pictures, lambda z: z.writestr(kind[len('unsafe:'):], 'x'))
    elif kind == 'unsafe-link':
        package('docx', out, pictures, lambda z: symlink_entry(z, 'word/media/link.png', 'image1.png'))
    elif kind == 'bomb':
        package('docx', out, pictures, bomb)
    elif kind in ('zip-encryptioninfo', 'zip-encrytioninfo'):
        name = 'EncryptionInfo' if kind == 'zip-encryptioninfo' else 'EncrytionInfo'
        package('docx', out, pictures, lambda z: z.writestr(name, 'x'))
    elif kind == 'plain-zip':
        with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
            z.writestr('notes/readme.txt', 'not a document')
            z.writestr('media/picture.txt', 'not a document either')
    elif kind == 'ole-encryptioninfo':
        compound(out, 'EncryptionInfo')
    elif kind == 'ole-encrytioninfo':
        compound(out, 'EncrytionInfo')
    elif kind == 'ole-encryptedpackage':
        compound(out, 'EncryptedPackage')
    else:
        sys.exit('unknown kind ' + kind)


main()
