/*
 * Reads XML files into Qt DOM documents; a file that cannot be opened or parsed yields a null
 * document, never a partly built one.
 */
#include <zan/common/KoXml.h>

#include <QFile>

QDomDocument loadXMLDocument(const KoString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDomDocument();
    QDomDocument document;
    if (!document.setContent(&file))
        return QDomDocument();
    return document;
}

KoString readStrFromXMLAttr(const QDomElement& element, const KoString& name, const KoString& defaultValue)
{
    return element.hasAttribute(name) ? element.attribute(name) : defaultValue;
}
