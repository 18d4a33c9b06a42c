#!/usr/bin/python3
# Writes the small workbooks of this folder, each holding the cases that producers other than
# this component write differently: escaped characters, a plain text before rich-text runs, a
# number in a text cell, numbers whose rounding depends on how the value is held, a chart sheet
# before the data, an ISO time alone in a date cell, an empty value, and the package's looser
# spellings (the workbook part elsewhere, a part name differing in case from its link). Only
# cases that openpyxl and LibreOffice read alike are here: an empty style attribute, which
# openpyxl refuses, and escapes of characters XML can hold, which LibreOffice leaves as they
# stand, are tested with hand-made parts in the test itself.
#   hand-producers.xlsx          written part by part (the parts as the XML below)
#   openpyxl-producers.xlsx      written by openpyxl
#   libreoffice-producers.xlsx   the openpyxl workbook saved again by LibreOffice
#   libreoffice-hand.xlsx        the hand-made workbook saved again by LibreOffice
# Run from anywhere: /usr/bin/python3 make-workbooks.py (needs openpyxl and soffice).
import datetime, os, shutil, subprocess, sys, tempfile, zipfile

here = os.path.dirname(os.path.abspath(__file__))
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'


def hand(path):
    sheet = (
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
        '<c r="C1" s="1"><v>42</v></c><c r="D1" s="1"><v>-0.5</v></c></row>'
        '<row r="2"><c r="A2" s="2"><v>0.125</v></c><c r="B2" s="2"><v>2.675</v></c>'
        '<c r="C2" s="3"><v>166330.775</v></c><c r="D2" s="2"><v>-0.125</v></c></row>'
        '<row r="3"><c r="A3"><v>7</v></c><c r="B3" t="s"><v/></c>'
        '<c r="C3" t="d" s="4"><v>10:10:10</v></c><c r="D3"><v/></c></row>'
        '<row r="4"><c r="A4" t="inlineStr"><is><t>in_x005F_line_x000D__x000A_two</t></is></c>'
        '<c r="B4" t="str"><f>"x"&amp;"y"</f><v>xy</v></c>'
        '<c r="C4" s="2"><v>1.005</v></c><c r="D4" s="2"><v>9.995</v></c></row>')
    strings = ('<si><t>tab_x0009_end _x005F_x0000_</t></si>'
               '<si><t>tval</t><r><t>rval1</t></r><r><rPr><b/></rPr><t>rval2</t></r></si>')
    styles = ('<styleSheet ' + ns + '><numFmts><numFmt numFmtId="164" formatCode="@"/></numFmts>'
              '<fonts><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
              '<borders><border/></borders><cellXfs><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
              '<xf numFmtId="164" fontId="0" fillId="0" borderId="0"/><xf numFmtId="2" fontId="0" fillId="0" borderId="0"/>'
              '<xf numFmtId="4" fontId="0" fillId="0" borderId="0"/><xf numFmtId="21" fontId="0" fillId="0" borderId="0"/>'
              '</cellXfs></styleSheet>')
    types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/book.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
             '<Override PartName="/xl/SharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
             '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
             '</Types>')
    parts = {
        '[Content_Types].xml': types,
        '_rels/.rels': '<Relationships xmlns="' + pkg + '"><Relationship Id="rId1" Type="' + rel +
                       '/officeDocument" Target="xl/book.xml"/></Relationships>',
        # The workbook part is not at its usual place, and the shared strings' name differs in
        # case from their link.
        'xl/book.xml': '<workbook ' + ns + ' xmlns:r="' + rel + '"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>',
        'xl/_rels/book.xml.rels': '<Relationships xmlns="' + pkg + '"><Relationship Id="rId1" Type="' + rel +
                                  '/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="' + rel +
                                  '/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="' + rel +
                                  '/styles" Target="styles.xml"/></Relationships>',
        'xl/SharedStrings.xml': '<sst ' + ns + '>' + strings + '</sst>',
        'xl/styles.xml': styles,
        'xl/worksheets/sheet1.xml': '<worksheet ' + ns + '><sheetData>' + sheet + '</sheetData></worksheet>',
    }
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data)


def with_openpyxl(path):
    import openpyxl
    from openpyxl.chart import BarChart, Reference
    wb = openpyxl.Workbook(iso_dates=True)
    ws = wb.active
    ws.title = 'Data'
    ws['A1'] = 'tab\tend'
    ws['B1'] = 'plain text'
    ws['C1'] = 42
    ws['C1'].number_format = '@'
    ws['D1'] = -0.5
    ws['D1'].number_format = '@'
    for ref, value, fmt in (('A2', 0.125, '0.00'), ('B2', 2.675, '0.00'),
                            ('C2', 166330.775, '#,##0.00'), ('D2', -0.125, '0.00'),
                            ('C4', 1.005, '0.00'), ('D4', 9.995, '0.00')):
        ws[ref] = value
        ws[ref].number_format = fmt
    ws['A3'] = 7
    ws['C3'] = datetime.time(10, 10, 10)
    ws['C3'].number_format = 'h:mm:ss'
    ws['A4'] = 'plain'
    # A chart sheet before the data; the data sheet stays the active one.
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=1, min_row=2, max_row=3))
    wb.create_chartsheet('Chart', 0).add_chart(chart)
    wb.active = 1
    wb.save(path)


def resave_with_libreoffice(source, target):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(['soffice', '--headless', '-env:UserInstallation=file://' + out + '/profile',
                        '--convert-to', 'xlsx:Calc MS Excel 2007 XML', '--outdir', out, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(os.path.join(out, os.path.basename(source)), target)


hand(os.path.join(here, 'hand-producers.xlsx'))
with_openpyxl(os.path.join(here, 'openpyxl-producers.xlsx'))
with tempfile.TemporaryDirectory() as tmp:
    for source, target in (('openpyxl-producers.xlsx', 'libreoffice-producers.xlsx'),
                           ('hand-producers.xlsx', 'libreoffice-hand.xlsx')):
        # LibreOffice names its output after its input.
        copy = os.path.join(tmp, target)
        shutil.copy(os.path.join(here, source), copy)
        resave_with_libreoffice(copy, os.path.join(here, target + '.new'))
        os.replace(os.path.join(here, target + '.new'), os.path.join(here, target))
