/*
 * Reads a report layout from XML bytes into the Report model. readLayout first repairs the bytes
 * with repairUtf8, then an anonymous Reader walks the document with one QXmlStreamReader from the
 * root element down through pages, bands, objects and data sets. Each level hands its attributes
 * to a lambda that fills known fields. Attributes and child elements that the lambda does not take
 * go into that level's `extra`, so they are kept with the model. Malformed or foreign input ends
 * in a thrown Error.
 */
#include "platform/report/model/LayoutReader.h"

#include "platform/core/Error.h"
#include "platform/report/model/PropData.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <functional>

namespace zv::report {

namespace {

// Length of the valid UTF-8 sequence at p (0 when invalid).
int utf8SequenceLength(const uchar *p, qsizetype left)
{
    // A result of 0 marks the byte at p as invalid; otherwise the result is how many bytes to
    // skip. For example, E2 82 AC builds cp 0x20AC and returns 3.
    const uchar c = p[0];
    int n = 0;
    quint32 cp = 0;
    if (c < 0x80)
        return 1;
    // Lead bytes C0 and C1 can only start overlong two-byte forms, and bytes above F4 lead past
    // U+10FFFF, so they fall to the invalid branch.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // This check comes before any continuation byte is read, so a sequence cut off at the end of
    // the buffer is invalid and nothing past the end is touched.
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Three-byte forms below U+0800 are overlong and the surrogate range is not allowed in UTF-8.
    // Four-byte forms must land between U+10000 and U+10FFFF.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

bool isTrue(QStringView v)
{
    // Only "True", in any letter case, counts as true; "1", "Yes" or an empty value give false.
    return v.compare(u"True", Qt::CaseInsensitive) == 0;
}

int toInt(QStringView v)
{
    // The fraction is cut toward zero, so "12,7" gives 12.
    return int(parseLayoutNumber(v));
}

// Class names match exactly and case-sensitively, with a linear search; a name not listed gives
// std::nullopt from bandKind.
const std::pair<const char16_t *, Band::Kind> kBandClasses[] = {
    {u"TfrxReportTitle", Band::Kind::ReportTitle}, {u"TfrxReportSummary", Band::Kind::ReportSummary},
    {u"TfrxPageHeader", Band::Kind::PageHeader}, {u"TfrxPageFooter", Band::Kind::PageFooter},
    {u"TfrxColumnHeader", Band::Kind::ColumnHeader}, {u"TfrxColumnFooter", Band::Kind::ColumnFooter},
    {u"TfrxHeader", Band::Kind::Header}, {u"TfrxFooter", Band::Kind::Footer},
    {u"TfrxMasterData", Band::Kind::MasterData}, {u"TfrxDetailData", Band::Kind::DetailData},
    {u"TfrxSubdetailData", Band::Kind::SubdetailData}, {u"TfrxGroupHeader", Band::Kind::GroupHeader},
    {u"TfrxGroupFooter", Band::Kind::GroupFooter}, {u"TfrxChild", Band::Kind::Child},
    {u"TfrxOverlay", Band::Kind::Overlay},
};

// Two class names map to Cross, so the search stops at the first entry whose name matches.
const std::pair<const char16_t *, ReportObject::Kind> kObjectClasses[] = {
    {u"TfrxMemoView", ReportObject::Kind::Memo}, {u"TfrxSysMemoView", ReportObject::Kind::SysMemo},
    {u"TfrxLineView", ReportObject::Kind::Line}, {u"TfrxShapeView", ReportObject::Kind::Shape},
    {u"TfrxPictureView", ReportObject::Kind::Picture}, {u"TfrxGradientView", ReportObject::Kind::Gradient},
    {u"TfrxCheckBoxView", ReportObject::Kind::CheckBox}, {u"TfrxBarCodeView", ReportObject::Kind::Barcode},
    {u"TfrxRichView", ReportObject::Kind::Rich}, {u"TfrxChartView", ReportObject::Kind::Chart},
    {u"TfrxCrossView", ReportObject::Kind::Cross}, {u"TfrxDBCrossView", ReportObject::Kind::Cross},
    {u"TfrxSubreport", ReportObject::Kind::Subreport}, {u"TfrxDMPMemoView", ReportObject::Kind::DotMatrixMemo},
    {u"TfrxDMPLineView", ReportObject::Kind::DotMatrixLine},
};

std::optional<Band::Kind> bandKind(QStringView className)
{
    for (const auto &[name, kind] : kBandClasses)
        if (className == QStringView(name))
            return kind;
    return std::nullopt;
}

std::optional<ReportObject::Kind> objectKind(QStringView className)
{
    for (const auto &[name, kind] : kObjectClasses)
        if (className == QStringView(name))
            return kind;
    return std::nullopt;
}

class Reader {
public:
    explicit Reader(const QByteArray &bytes) : m_xml(bytes) {}

    // The root must be the named report element; anything else throws before any content is read.
    Report read()
    {
        Report report;
        // readNextStartElement returns false both for an empty document and for a parse error;
        // fail tells the two apart.
        if (!m_xml.readNextStartElement())
            fail();
        if (m_xml.name() != u"TfrxReport")
            throw Error(QStringLiteral("O arquivo não é um layout de relatório (elemento raiz \"%1\").")
                            .arg(m_xml.name().toString()));
        readReport(report);
        // The reading loops end quietly when the stream hits an error, so this check is what turns
        // a broken document into an exception instead of a half-read report.
        if (m_xml.hasError())
            fail();
        return report;
    }

private:
    [[noreturn]] void fail()
    {
        // Without a stream error, the only way here is a document with no start element, hence the
        // empty-document message.
        const QString why = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("documento vazio");
        throw Error(QStringLiteral("Layout inválido na linha %1: %2").arg(m_xml.lineNumber()).arg(why));
    }

    // Hands each attribute to `take`; what it does not take is preserved.
    void attributes(Preserved &extra, const std::function<bool(QStringView, const QString &)> &take)
    {
        // The lambda receives the local name, while a kept attribute is stored under its qualified
        // name and in the order it appeared.
        const auto attrs = m_xml.attributes();
        for (const auto &a : attrs) {
            const QString value = a.value().toString();
            if (!take(a.name(), value))
                extra.attributes.append({a.qualifiedName().toString(), value});
        }
    }

    // Keeps an element it does not understand as a generic node: its qualified name, every
    // attribute, and its child elements in order. Text between elements is passed over by
    // readNextStartElement and is not kept.
    XmlNode readNode(int depth = 0)
    {
        // Kept elements are read recursively; a hostile file must not exhaust the stack.
        if (depth > 256)
            throw Error(QStringLiteral("Layout inválido na linha %1: elementos aninhados demais").arg(m_xml.lineNumber()));
        XmlNode node;
        node.name = m_xml.qualifiedName().toString();
        for (const auto &a : m_xml.attributes())
            node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
        while (m_xml.readNextStartElement())
            node.children.append(readNode(depth + 1));
        return node;
    }

    static bool geometry(Geometry &g, QStringView n, const QString &v)
    {
        // Returns false for any other name so the calling lambda can pass it on and have it kept
        // in `extra`.
        if (n == u"Left")
            g.left = parseLayoutNumber(v);
        else if (n == u"Top")
            g.top = parseLayoutNumber(v);
        else if (n == u"Width")
            g.width = parseLayoutNumber(v);
        else if (n == u"Height")
            g.height = parseLayoutNumber(v);
        else
            return false;
        return true;
    }

    void readReport(Report &r)
    {
        attributes(r.extra, [&](QStringView n, const QString &v) {
            if (n == u"Version") r.version = v;
            else if (n == u"DotMatrixReport") r.dotMatrix = isTrue(v);
            else if (n == u"ReportOptions.Author") r.author = v;
            else if (n == u"ReportOptions.Name") r.name = v;
            else if (n == u"ReportOptions.CreateDate") r.createDate = parseLayoutNumber(v);
            else if (n == u"PreviewOptions.OutlineVisible") r.outlineVisible = isTrue(v);
            else if (n == u"PreviewOptions.MDIChild") r.mdiChild = isTrue(v);
            else if (n == u"PreviewOptions.ZoomMode") r.zoomMode = v;
            else if (n == u"PreviewOptions.Zoom") r.zoom = parseLayoutNumber(v);
            else if (n == u"EngineOptions.DoublePass") r.doublePass = isTrue(v);
            else if (n == u"EngineOptions.UseFileCache") r.useFileCache = isTrue(v);
            else if (n == u"ScriptLanguage") r.scriptLanguage = v;
            else if (n == u"ScriptText.Text") r.scriptText = v;
            else if (n == u"PropData") r.propData = v;
            else return false;
            return true;
        });
        // The data sets and variables decoded from PropData are stored twice: once as the working
        // lists and once as a copy. Attributes are read before child elements, so entries from
        // Datasets and Variables elements are appended after these.
        if (!r.propData.isEmpty()) {
            const auto content = decodeReportPropData(r.propData);
            r.dataSets = r.propDataDataSets = content.dataSets;
            r.variables = r.propDataVariables = content.variables;
        }
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == u"TfrxDataPage") {
                r.hasDataPage = true;
                readDataPage(r.dataPage);
            } else if (name == u"TfrxReportPage" || name == u"TfrxDMPPage") {
                Page page;
                readPage(page);
                r.pages.append(std::move(page));
            } else if (name == u"Datasets") {
                // Each child of Datasets is one reference. The lambda takes every attribute, so
                // names other than DataSet and DataSetName are dropped with `ignored`. The
                // element's children are skipped.
                while (m_xml.readNextStartElement()) {
                    DataSetReference ref;
                    Preserved ignored;
                    attributes(ignored, [&](QStringView n, const QString &v) {
                        if (n == u"DataSet") ref.dataSet = v;
                        else if (n == u"DataSetName") ref.dataSetName = v;
                        return true;
                    });
                    m_xml.skipCurrentElement();
                    r.dataSets.append(ref);
                }
            } else if (name == u"Variables") {
                // This works the same way for variables: only Name and Value are read, and
                // everything else on or under each entry is discarded.
                while (m_xml.readNextStartElement()) {
                    Variable var;
                    Preserved ignored;
                    attributes(ignored, [&](QStringView n, const QString &v) {
                        if (n == u"Name") var.name = v;
                        else if (n == u"Value") var.value = v;
                        return true;
                    });
                    m_xml.skipCurrentElement();
                    r.variables.append(var);
                }
            } else {
                r.extra.children.append(readNode());
            }
        }
    }

    void readDataPage(DataPage &d)
    {
        Geometry g;
        attributes(d.extra, [&](QStringView n, const QString &v) {
            // Width and Height are tested before the geometry fallback, so they land in the data
            // page's own fields.
            if (n == u"Name") d.name = v;
            else if (n == u"Width") d.width = parseLayoutNumber(v);
            else if (n == u"Height") d.height = parseLayoutNumber(v);
            else return geometry(g, n, v);
            return true;
        });
        while (m_xml.readNextStartElement()) {
            const QString cls = m_xml.name().toString();
            // Any class name that starts with Tfrx and ends with Query counts as a data set
            // definition, whether or not it appears in the object table.
            if (cls.startsWith(u"Tfrx") && cls.endsWith(u"Query")) {
                DataSetDefinition ds;
                ds.className = cls;
                readDataSet(ds);
                d.dataSets.append(std::move(ds));
            } else if (objectKind(cls)) {
                ReportObject o;
                readObject(o, cls);
                d.otherObjects.append(std::move(o));
            } else {
                d.extra.children.append(readNode());
            }
        }
    }

    void readDataSet(DataSetDefinition &ds)
    {
        attributes(ds.extra, [&](QStringView n, const QString &v) {
            if (n == u"Name") ds.name = v;
            else if (n == u"UserName") ds.userName = v;
            else if (n == u"SQL.Text") ds.sql = v;
            else if (n == u"Master") ds.master = v;
            else if (n == u"Enabled") ds.enabled = isTrue(v);
            else return geometry(ds.geometry, n, v);
            return true;
        });
        while (m_xml.readNextStartElement()) {
            // Parameters may come under either element name. Each child is one parameter, and
            // whatever the parameter does not take stays in its own extra.
            if (m_xml.name() == u"Parameters" || m_xml.name() == u"Params") {
                while (m_xml.readNextStartElement()) {
                    QueryParameter p;
                    attributes(p.extra, [&](QStringView n, const QString &v) {
                        if (n == u"Name") p.name = v;
                        else if (n == u"DataType") p.dataType = v;
                        else if (n == u"Expression") p.expression = v;
                        else if (n == u"Value") p.value = v;
                        else return false;
                        return true;
                    });
                    while (m_xml.readNextStartElement())
                        p.extra.children.append(readNode());
                    ds.parameters.append(std::move(p));
                }
            } else {
                ds.extra.children.append(readNode());
            }
        }
    }

    void readPage(Page &p)
    {
        p.className = m_xml.name().toString();
        // The page kind follows the element name alone; only the dot-matrix page class gives
        // DotMatrix.
        p.kind = p.className == u"TfrxDMPPage" ? Page::Kind::DotMatrix : Page::Kind::Report;
        attributes(p.extra, [&](QStringView n, const QString &v) {
            if (n == u"Name") p.name = v;
            else if (n == u"Visible") p.visible = isTrue(v);
            else if (n == u"PaperSize") p.paperSize = toInt(v);
            else if (n == u"PaperWidth") p.paperWidth = parseLayoutNumber(v);
            else if (n == u"PaperHeight") p.paperHeight = parseLayoutNumber(v);
            else if (n == u"Orientation") p.landscape = v == u"poLandscape";
            else if (n == u"LeftMargin") p.leftMargin = parseLayoutNumber(v);
            else if (n == u"RightMargin") p.rightMargin = parseLayoutNumber(v);
            else if (n == u"TopMargin") p.topMargin = parseLayoutNumber(v);
            else if (n == u"BottomMargin") p.bottomMargin = parseLayoutNumber(v);
            else if (n == u"Columns") p.columns = toInt(v);
            else if (n == u"ColumnWidth") p.columnWidth = parseLayoutNumber(v);
            else if (n == u"ColumnPositions.Text") {
                // The list is cleared first, so a repeated attribute replaces the positions
                // instead of adding to them. Runs of CR and LF separate the values and empty
                // pieces are skipped.
                p.columnPositions.clear();
                for (const auto &line : v.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
                    p.columnPositions.append(parseLayoutNumber(line));
            } else if (n == u"OutlineText") p.outlineText = v;
            else return false;
            return true;
        });
        while (m_xml.readNextStartElement()) {
            const QString cls = m_xml.name().toString();
            if (const auto kind = bandKind(cls)) {
                Band b;
                b.kind = *kind;
                b.className = cls;
                readBand(b);
                p.bands.append(std::move(b));
            } else if (objectKind(cls)) {
                ReportObject o;
                readObject(o, cls);
                p.objects.append(std::move(o));
            } else {
                p.extra.children.append(readNode());
            }
        }
        // Sorting runs once, after every band of the page has been appended.
        sortBands(p.bands);
    }

    // Reads one band's attributes, falling back to geometry for Left, Top, Width and Height. Child
    // elements that name a known object class become objects of the band; anything else is kept in
    // the band's extra.
    void readBand(Band &b)
    {
        attributes(b.extra, [&](QStringView n, const QString &v) {
            if (n == u"Name") b.name = v;
            else if (n == u"Visible") b.visible = isTrue(v);
            else if (n == u"DataSetName") b.dataSetName = v;
            else if (n == u"DataSet") b.dataSet = v;
            else if (n == u"RowCount") b.rowCount = toInt(v);
            else if (n == u"Filter") b.filter = v;
            else if (n == u"Condition") b.condition = v;
            else if (n == u"Child") b.child = v;
            else if (n == u"Stretched") b.stretched = isTrue(v);
            else if (n == u"StartNewPage") b.startNewPage = isTrue(v);
            else if (n == u"KeepTogether") b.keepTogether = isTrue(v);
            else if (n == u"KeepDetail") b.keepDetail = isTrue(v);
            else if (n == u"KeepHeader") b.keepHeader = isTrue(v);
            else if (n == u"KeepFooter") b.keepFooter = isTrue(v);
            else if (n == u"ReprintOnNewPage") b.reprintOnNewPage = isTrue(v);
            else if (n == u"PrintIfDetailEmpty") b.printIfDetailEmpty = isTrue(v);
            else if (n == u"AllowSplit") b.allowSplit = isTrue(v);
            else if (n == u"OutlineText") b.outlineText = v;
            else return geometry(b.geometry, n, v);
            return true;
        });
        while (m_xml.readNextStartElement()) {
            const QString cls = m_xml.name().toString();
            if (objectKind(cls)) {
                ReportObject o;
                readObject(o, cls);
                b.objects.append(std::move(o));
            } else {
                b.extra.children.append(readNode());
            }
        }
    }

    static bool displayFormat(DisplayFormat &f, QStringView n, const QString &v)
    {
        if (n == u"DisplayFormat.Kind") {
            // Any kind value not named here, including an empty one, becomes Text.
            f.kind = v == u"fkNumeric" ? DisplayFormat::Kind::Numeric
                : v == u"fkDateTime"   ? DisplayFormat::Kind::DateTime
                : v == u"fkBoolean"    ? DisplayFormat::Kind::Boolean
                                       : DisplayFormat::Kind::Text;
        } else if (n == u"DisplayFormat.FormatStr") {
            f.formatString = v;
        } else if (n == u"DisplayFormat.DecimalSeparator") {
            f.decimalSeparator = v;
        } else {
            return false;
        }
        return true;
    }

    // Reads a single object of any kind into one ReportObject. Fields that apply to only some
    // kinds, such as the gradient style or the check and barcode expressions, share attribute
    // names; the kind guards pick which field takes them.
    void readObject(ReportObject &o, const QString &cls)
    {
        o.className = cls;
        o.kind = objectKind(cls).value_or(ReportObject::Kind::Other);
        attributes(o.extra, [&](QStringView n, const QString &v) {
            if (n == u"Name") o.name = v;
            else if (n == u"Visible") o.visible = isTrue(v);
            else if (n == u"DataSetName") o.dataSetName = v;
            else if (n == u"DataSet") o.dataSet = v;
            else if (n == u"DataField") o.dataField = v;
            else if (n == u"Text") o.text = v;
            else if (n == u"Font.Name") o.font.name = v;
            else if (n == u"Font.Height") o.font.height = toInt(v);
            else if (n == u"Font.Style") o.font.style = toInt(v);
            else if (n == u"Font.Color") o.font.color = Color(qint64(parseLayoutNumber(v)));
            else if (n == u"Font.Charset") o.font.charset = toInt(v);
            else if (n == u"ParentFont") o.parentFont = isTrue(v);
            else if (n == u"HAlign") {
                o.hAlign = v == u"haRight" ? HAlign::Right
                    : v == u"haCenter"     ? HAlign::Center
                    : v == u"haBlock"      ? HAlign::Block
                                           : HAlign::Left;
            } else if (n == u"VAlign") {
                o.vAlign = v == u"vaCenter" ? VAlign::Center : v == u"vaBottom" ? VAlign::Bottom : VAlign::Top;
            } else if (n == u"Frame.Typ") o.frame.sides = toInt(v);
            else if (n == u"Frame.Width") o.frame.width = parseLayoutNumber(v);
            else if (n == u"Frame.Color") o.frame.color = Color(qint64(parseLayoutNumber(v)));
            else if (n == u"Color") o.fill = Color(qint64(parseLayoutNumber(v)));
            else if (n == u"WordWrap") o.wordWrap = isTrue(v);
            else if (n == u"AutoWidth") o.autoWidth = isTrue(v);
            else if (n == u"StretchMode") o.stretchMode = v;
            else if (n == u"GapX") o.gapX = parseLayoutNumber(v);
            else if (n == u"GapY") o.gapY = parseLayoutNumber(v);
            else if (n == u"Rotation") o.rotation = toInt(v);
            else if (n == u"HideZeros") o.hideZeros = isTrue(v);
            else if (n == u"AllowExpressions") o.allowExpressions = isTrue(v);
            else if (n == u"Shape") o.shapeKind = v;
            else if (n == u"BeginColor") o.startColor = Color(qint64(parseLayoutNumber(v)));
            else if (n == u"EndColor") o.endColor = Color(qint64(parseLayoutNumber(v)));
            else if (n == u"Style" && o.kind == ReportObject::Kind::Gradient) o.gradientStyle = v;
            else if (n == u"Expression" && o.kind == ReportObject::Kind::CheckBox) o.checkExpression = v;
            else if (n == u"Checked") o.checked = isTrue(v);
            else if (n == u"BarType") o.barcodeType = v;
            else if (n == u"Expression" && o.kind == ReportObject::Kind::Barcode) o.barcodeExpression = v;
            else if (n == u"Diagonal") o.diagonal = isTrue(v);
            else if (n == u"Picture.PropData") {
                // The raw attribute text is kept alongside the decoded image.
                o.picturePropData = v;
                o.image = imageFromPictureData(v);
            } else if (n == u"Page") o.subreportPage = v;
            else if (n == u"PrintOnParent") o.printOnParent = isTrue(v);
            else if (displayFormat(o.displayFormat, n, v)) return true;
            else return geometry(o.geometry, n, v);
            return true;
        });
        while (m_xml.readNextStartElement())
            o.extra.children.append(readNode());
    }

    QXmlStreamReader m_xml;
};

} // namespace

// A layout that is already valid UTF-8 is returned unchanged. Otherwise each byte that does not
// start a valid sequence is read as one Windows-1252 character and written back as UTF-8, while
// valid sequences are copied as they are.
QByteArray repairUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    // Most layouts are valid: find the first bad byte before copying anything.
    while (i < size) {
        const int n = utf8SequenceLength(p + i, size - i);
        if (n == 0)
            break;
        i += n;
    }
    // i reaches size only when every sequence was valid, so the input array itself is returned.
    if (i == size)
        return bytes;
    QByteArray out = bytes.left(i);
    // Each replaced byte grows to two or three bytes, so a little extra room is reserved beyond
    // the input size.
    out.reserve(size + 64);
    QStringDecoder cp1252("Windows-1252");
    while (i < size) {
        const int n = utf8SequenceLength(p + i, size - i);
        if (n > 0) {
            out.append(bytes.constData() + i, n);
            i += n;
        } else {
            // For example, a lone E9 followed by an ASCII letter is not a valid sequence. It
            // decodes as é in Windows-1252 and is written as C3 A9.
            const char c = bytes[i++];
            // When the Windows-1252 decoder is not available, the byte is taken as the Unicode
            // code point of the same value.
            out.append(cp1252.isValid() ? QString(cp1252.decode(QByteArrayView(&c, 1))).toUtf8()
                                        : QString(QChar(uchar(c))).toUtf8());
        }
    }
    return out;
}

// Parses a number from a layout attribute. Every comma becomes a point, so "12,5" gives 12.5,
// while "1,234.5" becomes "1.234.5", fails to parse and gives 0. Blank or unparsable text gives 0
// instead of an error.
double parseLayoutNumber(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return 0;
    QString s = text.toString();
    s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : 0;
}

// Repairs the bytes before parsing, so the XML reader never sees invalid UTF-8; an Error is thrown
// for a malformed or foreign document.
Report readLayout(const QByteArray &bytes)
{
    return Reader(repairUtf8(bytes)).read();
}

} // namespace zv::report
