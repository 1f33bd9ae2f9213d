#!/usr/bin/env python3
"""Writes ocrelle/ProvName.utf8.txt: the municipalities first, then each
province followed by its cities. Province names are iso-codes' Simplified
Chinese names of the CN subdivisions; the cities come from
ocrelle/ProvCities.utf8.txt. The build converts the output to GBK as
ProvName.txt beside the library.

usage: scripts/gen_provname.py [iso_3166-2.json] [locale dir]
"""
import gettext
import json
import pathlib
import sys

top = pathlib.Path(__file__).resolve().parent.parent
iso_json = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/iso-codes/json/iso_3166-2.json'
locale_dir = sys.argv[2] if len(sys.argv) > 2 else '/usr/share/locale'

zh = gettext.translation('iso_3166-2', localedir=locale_dir, languages=['zh_CN'])
names = {e['code']: zh.gettext(e['name'])
         for e in json.load(open(iso_json, encoding='utf-8'))['3166-2']
         if e['code'].startswith('CN-')}
untranslated = [c for c, n in names.items() if not any('\u4e00' <= ch <= '\u9fff' for ch in n)]
if untranslated:
    sys.exit(f'gen_provname: no Chinese name for {untranslated}')

municipalities, provinces = [], []
for raw in open(top / 'ocrelle' / 'ProvCities.utf8.txt', encoding='utf-8'):
    line = raw.strip()
    if not line or line.startswith('#'):
        continue
    code, *cities = line.split()
    if code not in names:
        sys.exit(f'gen_provname: unknown subdivision {code}')
    (provinces if cities else municipalities).append((code, cities))

out = [names[c] for c, _ in municipalities]
for code, cities in provinces:
    out.append(names[code])
    out.extend(cities)
# Subdivisions without cities in the list still open a province.
listed = {c for c, _ in municipalities + provinces}
out.extend(names[c] for c in sorted(names) if c not in listed)

# Every municipality must come before the first province line, and no city
# may read as a province line.
for city in (x for _, cs in provinces for x in cs):
    if '省' in city or not ('市' in city or '县' in city):
        sys.exit(f'gen_provname: {city} would open a province')
(top / 'ocrelle' / 'ProvName.utf8.txt').write_text(''.join(n + '\n' for n in out), encoding='utf-8')
