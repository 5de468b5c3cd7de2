// Reading XML documents.
#pragma once

#include "../ZANGlobal.h"

#include <QDomDocument>
#include <QDomElement>

// The document in the file at path; a null document when the file cannot be read or is not
// well-formed XML.
ZAN_API QDomDocument loadXMLDocument(const KoString& path);

// The value of element's attribute name, or defaultValue when the element has no such
// attribute (or is null).
ZAN_API KoString readStrFromXMLAttr(const QDomElement& element, const KoString& name,
                                    const KoString& defaultValue = KoString());
