#pragma once
// The card fields as they are typed into other applications: built from
// what the main window shows of the card, a format choice per field and the
// document type. The same choices give the same text on every typing path.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Zero-based choices of the format lists; -1 is no choice made.
struct FieldFormats {
    int NameFormat = 0;        // 汉字, 拼音
    int SexFormat = 0;         // 汉字, 汉字带“性”, 国标编码, 英文简称, 英文全称, 上下键默认空, 上下键默认男
    int NationalityFormat = 0; // 带“族”, 不带“族”, 1-56, 01-56, 字母编码, 上下键默认空, 上下键默认汉族
    int DateFormat = 0;        // YYYY-MM-DD, YYYY/MM/DD, YYYY年MM月DD日, YYYY.MM.DD, YYYYMMDD
    int ExpireFormat = 0;      // 时间段, 有效年数
    int ExpireEndFormat = -1;  // 长期, 20991231, 29991231
    int AddressFormat = 0;     // 不转换, 全角, 半角
    int NewAddress = 1;        // 录入最新住址: non-zero is on
    int CodeFormat = 0;
    int AgencyFormat = 0;
};

// The captions of the card labels, as the display or the scan filled them.
struct CardLabels {
    QString name, sex, nation, birthYear, birthMonth, birthDay, address, idCode, agency, expire;
    QStringList newAddresses;       // reading order, the newest last
    bool newAddressShown = false;   // the new-address button is enabled
    int documentType = 0;           // 0 chip card, 1 first-generation card, 2 driving permit, 3 passport
};

struct FormattedField {
    QString text;
    int downPresses = 0; // down-arrow presses sent before the text
    bool operator==(const FormattedField&) const = default;
};

// One field by its token: NAME, SEX, NATIONALITY, BIRTHDAY, ADDRESS, IDCODE,
// AGENCY, EXPIRE, EXPIRESTART, EXPIREEND, and YEAR, MONTH, DAY. An unknown
// token gives nothing.
FormattedField FormatCardField(const CardLabels& labels, const QString& token, const FieldFormats& formats);

// A date shown as yyyy.mm.dd in the chosen date format; any other choice
// leaves it as it is.
QString FormatLabelDate(const QString& date, int dateFormat);

// The GBK bytes typed for a field: at most 199, cut before the first
// character that does not fit whole.
QByteArray FieldTypingBytes(const QString& text);
