/*
 * Sorts typed text in a fixed order: a listed scheme is parsed as it stands, a bare host or an
 * absolute path is completed by Qt, and the rest, text with blanks included, becomes a search.
 */
#include "update/web_address.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarvik {

QUrl webAddressFor(const QString& typed, const QString& searchTemplate)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    const bool blanks = text.contains(QRegularExpression("\\s"));
    if (!blanks) {
        static const QStringList schemes = {"http", "https", "file", "qrc", "ftp", "about", "data"};
        static const QRegularExpression schemeRe("^([A-Za-z][A-Za-z0-9+.-]*):");
        const auto m = schemeRe.match(text);
        // An unlisted scheme falls through: for "localhost:8000/x" the capture is "localhost", so
        // the host test below gets its turn.
        if (m.hasMatch() && schemes.contains(m.captured(1).toLower())) return QUrl(text);
        // A host, with or without port and path: "example.org", "localhost:8000/x",
        // "192.168.1.5"; or a local file path.
        static const QRegularExpression hostRe(
            "^(localhost|[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+|\\[[0-9A-Fa-f:]+\\])(:[0-9]+)?([/?#].*)?$");
        if (hostRe.match(text).hasMatch() || text.startsWith('/'))
            return QUrl::fromUserInput(text);
    }
    QString t = searchTemplate;
    return QUrl(t.replace("%1", QString::fromLatin1(QUrl::toPercentEncoding(text))));
}

}  // namespace tarvik
