/*
 * Holds the login's user handling: trimming and digesting what was typed, the queries on
 * UserTable, and two helpers for the input boxes. A password is encoded as GBK, digested and
 * written out as hexadecimal text, and that text is what the table stores. Each table function
 * opens a query of its own on the same connection string, so no state is kept between calls.
 */
#include "Users.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <algorithm>

#include "Md5class.h"
#include "gbk_qt.h"
#include "query.h"
#include "reading/Kvodb.h"
#include "trimtext.h"

QString TrimmedUserText(const QString& text)
{
    return TrimBlanksAndControls(text);
}

bool FitsGbk(const QString& text)
{
    // A character GBK lacks does not survive encoding and decoding, so the result differs from the
    // text.
    return gbk::decode(gbk::encode(text)) == text;
}

QString PasswordDigest(const QString& password)
{
    const QByteArray bytes = gbk::encode(password);
    unsigned char digest[16];
    MD5_CTX context;
    context.DigestString(bytes.constData(), digest);
    // The 16 digest bytes give 32 digits, with one place to spare. The length is passed on below,
    // so the conversion does not look for a terminator.
    char hex[33];
    DigestToHex(digest, hex, 32);
    return QString::fromLatin1(hex, 32);
}

bool SameDigest(const QString& a, const QString& b)
{
    // The loop runs over the longer text and gathers differences without leaving early. Unequal
    // lengths set the first bit at once: "AB" and "ABC" start with difference 1 and cannot become
    // equal.
    const qsizetype n = std::max(a.size(), b.size());
    unsigned difference = unsigned(a.size() != b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = i < a.size() ? a[i].unicode() : 0;
        const unsigned y = i < b.size() ? b[i].unicode() : 0;
        difference |= x ^ y;
    }
    return difference == 0;
}

namespace users {
namespace {

QString kvo() { return TKVODB().ConnectionString; }

} // namespace

QStringList UserNames()
{
    database::Query q(kvo());
    q.setSql(QStringLiteral("SELECT * FROM UserTable"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(QStringLiteral("UName")).asString();
    return names;
}

std::optional<QString> StoredDigest(const QString& name)
{
    database::Query q(kvo());
    q.setSql(QStringLiteral("SELECT * FROM UserTable WHERE UName=:name"));
    q.setParam(QStringLiteral("name"), name);
    q.open();
    // No row and a row with an empty digest stay distinguishable for the caller.
    if (q.eof())
        return std::nullopt;
    return q.field(QStringLiteral("UPW")).asString();
}

void AddUser(const QString& name, const QString& digest)
{
    database::Query q(kvo());
    q.setSql(QStringLiteral("INSERT INTO UserTable (UName, UPW) VALUES (:name, :pw)"));
    q.setParam(QStringLiteral("name"), name);
    q.setParam(QStringLiteral("pw"), digest);
    q.execSql();
}

void DeleteUser(const QString& name)
{
    database::Query q(kvo());
    q.setSql(QStringLiteral("DELETE FROM UserTable WHERE UName=:name"));
    q.setParam(QStringLiteral("name"), name);
    q.execSql();
}

int SetPassword(const QString& name, const QString& digest)
{
    database::Query q(kvo());
    q.setSql(QStringLiteral("UPDATE UserTable SET UPW=:pw WHERE UName=:name"));
    q.setParam(QStringLiteral("pw"), digest);
    q.setParam(QStringLiteral("name"), name);
    // A count of 0 means that no row has this name; the user dialog reports that as a failure.
    return q.execSql();
}

} // namespace users

void LimitToGbkBytes(QLineEdit* edit, int bytes)
{
    // setText below raises textChanged again. That second pass finds the text within the limit and
    // returns, which ends the recursion.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, bytes](const QString& text) {
        if (gbk::byteLength(text) <= bytes)
            return;
        // setText moves the caret to the end, so its place is kept. With a limit of 8, typing x
        // after "12" in "12345678" gives "12x34567" with the caret still at 3.
        const int caret = edit->cursorPosition();
        const QString cut = gbk::cutToBytes(text, bytes);
        edit->setText(cut);
        edit->setCursorPosition(std::min(caret, int(cut.size())));
    });
}

namespace {

class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void ShowPasswordAsStars(QLineEdit* edit)
{
    // A widget does not own its style: the box's window does, and outlives the box.
    auto* style = new StarPasswordStyle;
    // The box must already sit in its window when this is called, since the owner is looked up at
    // that moment.
    style->setParent(edit->window());
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}
