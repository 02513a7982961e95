#pragma once
// What the web window's address box leads to: an address as typed (with "http://"
// added where a host is typed bare), or a search for words that are not an address.
#include <QString>
#include <QUrl>

namespace tarvik {

// searchTemplate holds "%1" where the percent-encoded words go. Empty text: no address.
QUrl webAddressFor(const QString& text, const QString& searchTemplate);

}  // namespace tarvik
