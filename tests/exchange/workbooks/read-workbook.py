# Prints what openpyxl reads of a workbook's active sheet without computing (the values as held,
# cached results for formulas): one line "REF<TAB>TYPE<TAB>VALUE" a cell, the value's line
# breaks and tabs escaped as \n, \r and \t.
import sys, warnings
import openpyxl

warnings.simplefilter("ignore")  # openpyxl warns of what it supplies for a workbook without styles

ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print('sheet', ws.title, sep='\t')
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        if isinstance(v, float) and v == int(v):
            v = int(v)
        text = str(v).replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('\t', '\\t')
        print(c.coordinate, type(v).__name__, text, sep='\t')
