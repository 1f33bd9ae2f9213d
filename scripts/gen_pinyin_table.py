#!/usr/bin/env python3
"""Generates quillor/typing/HzspellTable.cpp: the pinyin syllables and the
syllable number of every GBK double-byte code.

Readings come from the Unihan kMandarin field of Debian's unicode-data (the
first reading when there are several), without tones, with u-umlaut written v
after l and n (lv, nv) except in the syllables lue and nue. A few characters
get the reading common in names instead (OVERRIDES). Every reading must be one
of SYLLABLES, directly or through ALIASES; every GB2312 character must get a
reading. Any other case stops the generator.

    scripts/gen_pinyin_table.py [--unihan FILE] [--output FILE]
"""
import argparse
import bz2
import io
import os
import sys
import unicodedata
import zipfile

SYLLABLES = """
a aes ai an ang ao ba bai baike baiwa ban bang bao be bei ben beng bi bia bian
biao bie bin bing bo bu ca cai cal can cang cao ce cen ceng ceok ceom ceon ceor
cha chai chan chang chao che chen cheng chi chong chou chu chua chuai chuan
chuang chui chun chuo ci cis cong cou cu cuan cui cun cuo da dai dan dang dao
de defa dei deli dem den deng deo di dia dian diao die dim ding diu dong dou du
duan dug dui dul dun duo e ei en eng eo eol eom eos er fa fan fang fei fen feng
fenwa fiao fo fou fu fui ga gad gai gan gang gao ge gei gen geng geo geu gib go
gong gongli gou gu gua guai guan guang gui gun guo ha hai hal han hang hao haoke
he hei hem hen heng heui ho hol hong hou hu hua huai huan huang hui hun huo hwa
hweong i ji jia jialun jian jiang jiao jie jin jing jiong jiu jou ju juan jue
jun ka kai kal kan kang kao ke keg kei kem ken keng keo keol keop keos keum ki
kong kos kou ku kua kuai kuan kuang kui kun kuo kweok kwi la lai lan lang lao le
lei lem len leng li lia lian liang liao lie lin ling liu liwa lo long lou lu
luan lue lun luo lv m ma mai man mang mangmi mao mas me mei men meng meo mi mian
miao mie min ming miu mo mol mou mu myeo myeon myeong n na nai nan nang nao ne
nei nem nen neng neus ng ngag ngai ngam ni nian niang niao nie nin ning niu nong
nou nu nuan nue nun nung nuo nv nve o oes ol on ou pa pai pak pan pang pao pei
pen peng peol phas phdeng phoi phos pi pian piao pie pin ping po pou ppun pu q
qi qia qian qiang qianke qianwa qiao qie qin qing qiong qiu qu quan que qun ra
ram ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo sa saeng sai
sal san sang sao se sed sei sen seng seo seon sha shai shan shang shao she shei
shen sheng shi shike shiwa shou shu shua shuai shuan shuang shui shun shuo shw
si so sol song sou su suan sui sun suo ta tae tai tan tang tao tap te tei teng
teo teul teun ti tian tiao tie ting tiu tol ton tong tou tu tuan tui tun tuo uu
wa wai wan wang wei wen weng wie wo wu xi xia xian xiang xiao xie xin xing xiong
xiu xu xuan xue xun ya yan yang yao ye yen yi yin ying yo yong you yu yuan yue
yug yun za zad zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe
zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zo
zong zou zu zuan zui zun zuo
""".split()

# Characters with several readings whose first kMandarin reading is not the
# one wanted (particle or rare readings), and the fixed choices for the
# characters that appear in names most often.
OVERRIDES = {
    "长": "zhang", "重": "zhong", "行": "hang", "乐": "le", "曾": "ceng", "单": "dan",
    "地": "di",    # kMandarin gives the particle reading de
    "卜": "bu",    # kMandarin gives bo (as in luobo)
    "著": "zhu",   # kMandarin gives the particle reading zhe
}

# Readings that are not syllables of the list, and the syllable they become.
ALIASES = {"hm": "hem"}

DEFAULT_UNIHAN = [
    "/usr/share/unicode/Unihan_Readings.txt",
    "/usr/share/unicode/Unihan_Readings.txt.bz2",
    "/usr/share/unicode/Unihan.zip",
]

ROW = 191  # trail bytes 0x40 to 0xFE
LEADS = range(0x81, 0xFF)


def fail(message):
    sys.exit("gen_pinyin_table: " + message)


def open_readings(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            return io.StringIO(z.read("Unihan_Readings.txt").decode("utf-8"))
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8")
    return open(path, encoding="utf-8")


def load_mandarin(path):
    """First kMandarin reading of every code point, and the Unicode version."""
    readings = {}
    version = ""
    with open_readings(path) as f:
        for line in f:
            if line.startswith("#"):
                if line.startswith("# Unicode version:"):
                    version = line[2:].strip()
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3 and parts[1] == "kMandarin":
                readings[int(parts[0][2:], 16)] = parts[2].split()[0]
    if not readings:
        fail(f"no kMandarin readings in {path}")
    return readings, version


def toneless(reading):
    """Drops the tone marks; u-umlaut becomes v after l and n, u in lue and nue."""
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch == "\u0308":
            if not out or out[-1] != "u":
                fail(f"umlaut not on u in {reading!r}")
            out[-1] = "\u00fc"
        elif not unicodedata.combining(ch):
            out.append(ch)
    text = "".join(out)
    if "\u00fc" in text:
        if text in ("l\u00fce", "n\u00fce"):
            text = text.replace("\u00fc", "u")
        elif text[:1] in ("l", "n") and text.index("\u00fc") == 1:
            text = text.replace("\u00fc", "v")
        else:
            fail(f"u-umlaut after a letter other than l or n in {reading!r}")
    return ALIASES.get(text, text)


def in_gb2312(lead, trail):
    if not (0xB0 <= lead <= 0xF7 and 0xA1 <= trail <= 0xFE):
        return False
    return not (lead == 0xD7 and trail > 0xF9)  # five unassigned codes end row 0xD7


def has_no_reading(lead, trail):
    # Symbol rows, row 0xFE and the unused trail byte 0x7F never get a reading.
    return 0xA1 <= lead <= 0xA9 or lead == 0xFE or trail == 0x7F


def build_index(readings):
    number = {s: i + 1 for i, s in enumerate(SYLLABLES)}
    for ch, syllable in OVERRIDES.items():
        if syllable not in number:
            fail(f"override {ch} {syllable} is not a syllable")
    index = []
    for lead in LEADS:
        for trail in range(0x40, 0xFF):
            entry = 0
            if not has_no_reading(lead, trail):
                try:
                    ch = bytes([lead, trail]).decode("gbk")
                except UnicodeDecodeError:
                    ch = None
                if ch is not None:
                    syllable = OVERRIDES.get(ch)
                    if syllable is None and ord(ch) in readings:
                        syllable = toneless(readings[ord(ch)])
                    if syllable is not None:
                        if syllable not in number:
                            fail(f"reading {syllable!r} of {ch} ({lead:02X}{trail:02X}) is not a syllable")
                        entry = number[syllable]
            if entry == 0 and in_gb2312(lead, trail):
                fail(f"GB2312 code {lead:02X}{trail:02X} has no reading")
            index.append(entry)
    return index


def render(index, version):
    out = [
        "// Generated by scripts/gen_pinyin_table.py from the Unihan kMandarin readings; do not edit.",
        f"// Unihan_Readings.txt, {version}",
        '#include "Hzspell.h"',
        "",
        "const std::string_view PyMusicCode[PyMusicCount + 1] = {",
        '    "",',
    ]
    line = "   "
    for s in SYLLABLES:
        item = f' "{s}",'
        if len(line) + len(item) > 100:
            out.append(line)
            line = "   "
        line += item
    out.append(line)
    out.append("};")
    out.append("")
    out.append("const unsigned short PyCodeIndex[PyCodeIndexSize] = {")
    for r, lead in enumerate(LEADS):
        out.append(f"    // lead byte 0x{lead:02X}")
        row = index[r * ROW:(r + 1) * ROW]
        for i in range(0, ROW, 16):
            out.append("    " + " ".join(f"{v}," for v in row[i:i + 16]))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", help="Unihan_Readings.txt, its .bz2, or Unihan.zip")
    parser.add_argument("--output", default=os.path.join(here, "..", "quillor", "typing", "HzspellTable.cpp"))
    args = parser.parse_args()

    path = args.unihan or next((p for p in DEFAULT_UNIHAN if os.path.exists(p)), None)
    if path is None:
        fail("Unihan readings not found; install unicode-data or pass --unihan")
    if len(SYLLABLES) != 526 or SYLLABLES != sorted(set(SYLLABLES)):
        fail("the syllable list must hold 526 distinct syllables in order")

    readings, version = load_mandarin(path)
    text = render(build_index(readings), version)
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
