/*
 * Serialises a Report model into an indented UTF-8 XML layout, returned by writeLayout. One Writer
 * wraps a QXmlStreamWriter bound to the output buffer and walks the model from the top: the
 * report's attributes, then the dataset and variable lists, the data page, and each page with its
 * bands and objects. Every element gets its known attributes first, then the Preserved attributes
 * kept from reading, then child elements, then the Preserved children, so unknown content is
 * carried through. Many attributes are written only when they differ from the model's defaults.
 */
#include "platform/report/model/LayoutWriter.h"

#include <QXmlStreamWriter>

namespace zv::report {

namespace {

// Fifteen significant digits in 'g' form: 22.67718 is written as "22.67718" and 0.1 as "0.1", not
// a 17-digit expansion. Very small or large values switch to exponent form, so -1.27e-15 is
// written as "-1.27e-15".
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

// Booleans are spelled True and False with a capital first letter; flag() and every boolean
// attribute go through here.
QString boolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

class Writer {
public:
    // The stream writer appends into *out, so the buffer must outlive the Writer. Auto-formatting
    // with a two-space indent puts each element on its own line.
    explicit Writer(QByteArray *out) : m_xml(out) { m_xml.setAutoFormatting(true); m_xml.setAutoFormattingIndent(2); }

    // Starts and ends the document on the one stream, so it is called once per Writer.
    void write(const Report &r)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("TfrxReport"));
        attr(u"Version", r.version);
        attr(u"DotMatrixReport", boolText(r.dotMatrix));
        if (!r.author.isEmpty())
            attr(u"ReportOptions.Author", r.author);
        if (!r.name.isEmpty())
            attr(u"ReportOptions.Name", r.name);
        // A zero day number means no creation date, so the attribute is left out rather than
        // written as 0.
        if (r.createDate != 0)
            attr(u"ReportOptions.CreateDate", number(r.createDate));
        attr(u"PreviewOptions.OutlineVisible", boolText(r.outlineVisible));
        attr(u"PreviewOptions.MDIChild", boolText(r.mdiChild));
        if (!r.zoomMode.isEmpty())
            attr(u"PreviewOptions.ZoomMode", r.zoomMode);
        attr(u"PreviewOptions.Zoom", number(r.zoom));
        // DoublePass appears only when true, while UseFileCache below is always written.
        if (r.doublePass)
            attr(u"EngineOptions.DoublePass", boolText(true));
        attr(u"EngineOptions.UseFileCache", boolText(r.useFileCache));
        attr(u"ScriptLanguage", r.scriptLanguage);
        attr(u"ScriptText.Text", r.scriptText);
        // The old stream stays while it still says what the lists say; otherwise the lists
        // are written as elements, which every reader of the format accepts.
        const bool keepPropData = !r.propData.isEmpty() && r.dataSets == r.propDataDataSets
            && r.variables == r.propDataVariables;
        // For example, after a read that decoded two datasets from PropData, adding a third makes
        // dataSets differ from propDataDataSets, so PropData is dropped and all three go out as
        // Datasets items.
        if (keepPropData)
            attr(u"PropData", r.propData);
        // Preserved attributes must come here, before Datasets or any other child, because the
        // stream writer can add attributes only to an element that has no content yet.
        extraAttributes(r.extra);
        if (!keepPropData) {
            if (!r.dataSets.isEmpty()) {
                m_xml.writeStartElement(QStringLiteral("Datasets"));
                for (const auto &d : r.dataSets) {
                    m_xml.writeStartElement(QStringLiteral("item"));
                    attr(u"DataSet", d.dataSet);
                    attr(u"DataSetName", d.dataSetName);
                    m_xml.writeEndElement();
                }
                m_xml.writeEndElement();
            }
            if (!r.variables.isEmpty()) {
                m_xml.writeStartElement(QStringLiteral("Variables"));
                for (const auto &v : r.variables) {
                    m_xml.writeStartElement(QStringLiteral("item"));
                    attr(u"Name", v.name);
                    attr(u"Value", v.value);
                    m_xml.writeEndElement();
                }
                m_xml.writeEndElement();
            }
        }
        // Report always holds a DataPage with defaults, so hasDataPage decides whether it is
        // written at all.
        if (r.hasDataPage)
            writeDataPage(r.dataPage);
        for (const auto &p : r.pages)
            writePage(p);
        // The report's preserved children follow all pages, just before the root element closes.
        extraChildren(r.extra);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // Values are passed as given; the stream writer escapes XML special characters such as quotes
    // and ampersands.
    void attr(QStringView name, const QString &value) { m_xml.writeAttribute(name.toString(), value); }

    // All four edges are always written, zeros included, in pixels.
    void geometry(const Geometry &g)
    {
        attr(u"Left", number(g.left));
        attr(u"Top", number(g.top));
        attr(u"Width", number(g.width));
        attr(u"Height", number(g.height));
    }

    void extraAttributes(const Preserved &p)
    {
        for (const auto &a : p.attributes)
            m_xml.writeAttribute(a.name, a.value);
    }

    // Recurses through a preserved element, writing its attributes before its children so the
    // order stays valid for the stream writer.
    void node(const XmlNode &n)
    {
        m_xml.writeStartElement(n.name);
        for (const auto &a : n.attributes)
            m_xml.writeAttribute(a.name, a.value);
        for (const auto &c : n.children)
            node(c);
        m_xml.writeEndElement();
    }

    void extraChildren(const Preserved &p)
    {
        for (const auto &c : p.children)
            node(c);
    }

    // Own attributes, then preserved attributes, then one element per dataset, then other objects,
    // then preserved children, in that order.
    void writeDataPage(const DataPage &d)
    {
        m_xml.writeStartElement(QStringLiteral("TfrxDataPage"));
        attr(u"Name", d.name);
        attr(u"Width", number(d.width));
        attr(u"Height", number(d.height));
        extraAttributes(d.extra);
        for (const auto &ds : d.dataSets) {
            // A dataset with an empty class name is written as TfrxDBXQuery, so the element always
            // has a name.
            m_xml.writeStartElement(ds.className.isEmpty() ? QStringLiteral("TfrxDBXQuery") : ds.className);
            attr(u"Name", ds.name);
            attr(u"UserName", ds.userName);
            geometry(ds.geometry);
            if (!ds.master.isEmpty())
                attr(u"Master", ds.master);
            // Enabled is written only when false, true being the model's default.
            if (!ds.enabled)
                attr(u"Enabled", boolText(false));
            attr(u"SQL.Text", ds.sql);
            extraAttributes(ds.extra);
            if (!ds.parameters.isEmpty()) {
                m_xml.writeStartElement(QStringLiteral("Parameters"));
                for (const auto &p : ds.parameters) {
                    m_xml.writeStartElement(QStringLiteral("item"));
                    attr(u"Name", p.name);
                    attr(u"DataType", p.dataType);
                    if (!p.expression.isEmpty())
                        attr(u"Expression", p.expression);
                    if (!p.value.isEmpty())
                        attr(u"Value", p.value);
                    // A parameter's preserved attributes must precede its preserved children, as
                    // for every element.
                    extraAttributes(p.extra);
                    extraChildren(p.extra);
                    m_xml.writeEndElement();
                }
                m_xml.writeEndElement();
            }
            // The dataset's preserved children come after its Parameters element.
            extraChildren(ds.extra);
            m_xml.writeEndElement();
        }
        for (const auto &o : d.otherObjects)
            writeObject(o);
        extraChildren(d.extra);
        m_xml.writeEndElement();
    }

    void writePage(const Page &p)
    {
        // A stored element name wins. Only a page without one gets a name from its kind: a
        // DotMatrix page with an empty className becomes TfrxDMPPage, any other becomes
        // TfrxReportPage.
        const QString cls = !p.className.isEmpty() ? p.className
            : p.kind == Page::Kind::DotMatrix     ? QStringLiteral("TfrxDMPPage")
                                                  : QStringLiteral("TfrxReportPage");
        m_xml.writeStartElement(cls);
        attr(u"Name", p.name);
        if (!p.visible)
            attr(u"Visible", boolText(false));
        attr(u"PaperWidth", number(p.paperWidth));
        attr(u"PaperHeight", number(p.paperHeight));
        attr(u"PaperSize", QString::number(p.paperSize));
        attr(u"Orientation", p.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
        attr(u"LeftMargin", number(p.leftMargin));
        attr(u"RightMargin", number(p.rightMargin));
        attr(u"TopMargin", number(p.topMargin));
        attr(u"BottomMargin", number(p.bottomMargin));
        // Column settings are written only for multi-column pages. Positions are joined with
        // CR-LF, so positions {0, 95.5} give "0\r\n95.5".
        if (p.columns != 0) {
            attr(u"Columns", QString::number(p.columns));
            attr(u"ColumnWidth", number(p.columnWidth));
            QStringList positions;
            for (double v : p.columnPositions)
                positions.append(number(v));
            attr(u"ColumnPositions.Text", positions.join(QStringLiteral("\r\n")));
        }
        if (!p.outlineText.isEmpty())
            attr(u"OutlineText", p.outlineText);
        extraAttributes(p.extra);
        // Bands come before objects standing directly on the page; both follow every attribute.
        for (const auto &b : p.bands)
            writeBand(b);
        for (const auto &o : p.objects)
            writeObject(o);
        extraChildren(p.extra);
        m_xml.writeEndElement();
    }

    // A false flag leaves no attribute at all.
    void flag(QStringView name, bool v)
    {
        if (v)
            attr(name, boolText(true));
    }

    // An empty string leaves no attribute at all.
    void text(QStringView name, const QString &v)
    {
        if (!v.isEmpty())
            attr(name, v);
    }

    void writeBand(const Band &b)
    {
        // Unlike pages, a band has no fallback element name, so className is written exactly as
        // stored.
        m_xml.writeStartElement(b.className);
        attr(u"Name", b.name);
        geometry(b.geometry);
        if (!b.visible)
            attr(u"Visible", boolText(false));
        text(u"DataSet", b.dataSet);
        text(u"DataSetName", b.dataSetName);
        // A row count of zero is left out.
        if (b.rowCount != 0)
            attr(u"RowCount", QString::number(b.rowCount));
        text(u"Filter", b.filter);
        text(u"Condition", b.condition);
        text(u"Child", b.child);
        flag(u"Stretched", b.stretched);
        flag(u"StartNewPage", b.startNewPage);
        flag(u"KeepTogether", b.keepTogether);
        flag(u"KeepDetail", b.keepDetail);
        flag(u"KeepHeader", b.keepHeader);
        flag(u"KeepFooter", b.keepFooter);
        flag(u"ReprintOnNewPage", b.reprintOnNewPage);
        flag(u"PrintIfDetailEmpty", b.printIfDetailEmpty);
        flag(u"AllowSplit", b.allowSplit);
        text(u"OutlineText", b.outlineText);
        extraAttributes(b.extra);
        for (const auto &o : b.objects)
            writeObject(o);
        extraChildren(b.extra);
        m_xml.writeEndElement();
    }

    void writeObject(const ReportObject &o)
    {
        // A default-constructed object is the reference for fields whose defaults are not zero or
        // empty (gapX 2, gapY 1, the frame, fill, gradient colours and display format). Each of
        // these is written only when it differs from that reference.
        static const ReportObject defaults;
        m_xml.writeStartElement(o.className);
        attr(u"Name", o.name);
        geometry(o.geometry);
        if (!o.visible)
            attr(u"Visible", boolText(false));
        text(u"DataSet", o.dataSet);
        text(u"DataSetName", o.dataSetName);
        text(u"DataField", o.dataField);
        // Font attributes are always written for text objects, even when they equal the Font
        // defaults.
        if (o.isText()) {
            attr(u"Font.Charset", QString::number(o.font.charset));
            attr(u"Font.Color", QString::number(o.font.color.stored()));
            attr(u"Font.Height", QString::number(o.font.height));
            attr(u"Font.Name", o.font.name);
            attr(u"Font.Style", QString::number(o.font.style));
            flag(u"ParentFont", o.parentFont);
            // The tables are indexed by the enum's integer value, so their order must match HAlign
            // and VAlign. For example, HAlign::Center is 2 and maps to haCenter.
            static const char16_t *hNames[] = {u"haLeft", u"haRight", u"haCenter", u"haBlock"};
            static const char16_t *vNames[] = {u"vaTop", u"vaCenter", u"vaBottom"};
            // Left and Top alignment are the defaults and are omitted.
            if (o.hAlign != HAlign::Left)
                attr(u"HAlign", QString::fromUtf16(hNames[int(o.hAlign)]));
            if (o.vAlign != VAlign::Top)
                attr(u"VAlign", QString::fromUtf16(vNames[int(o.vAlign)]));
            // WordWrap is always written for text objects, even when true.
            attr(u"WordWrap", boolText(o.wordWrap));
            flag(u"AutoWidth", o.autoWidth);
            text(u"StretchMode", o.stretchMode);
            if (o.gapX != defaults.gapX)
                attr(u"GapX", number(o.gapX));
            if (o.gapY != defaults.gapY)
                attr(u"GapY", number(o.gapY));
            if (o.rotation != 0)
                attr(u"Rotation", QString::number(o.rotation));
            flag(u"HideZeros", o.hideZeros);
            // AllowExpressions appears only when it is turned off.
            if (!o.allowExpressions)
                attr(u"AllowExpressions", boolText(false));
            // Any difference from the default (Text kind, empty strings) writes the Kind, even
            // when only the format string changed. Kind::Numeric with a format string writes
            // DisplayFormat.Kind="fkNumeric" plus FormatStr.
            if (o.displayFormat != defaults.displayFormat) {
                static const char16_t *kinds[] = {u"fkText", u"fkNumeric", u"fkDateTime", u"fkBoolean"};
                attr(u"DisplayFormat.Kind", QString::fromUtf16(kinds[int(o.displayFormat.kind)]));
                text(u"DisplayFormat.FormatStr", o.displayFormat.formatString);
                text(u"DisplayFormat.DecimalSeparator", o.displayFormat.decimalSeparator);
            }
        }
        // All three frame attributes are written together when any of them differs from the
        // defaults: sides 0, width 1, colour 0.
        if (o.frame != defaults.frame) {
            attr(u"Frame.Typ", QString::number(o.frame.sides));
            attr(u"Frame.Width", number(o.frame.width));
            attr(u"Frame.Color", QString::number(o.frame.color.stored()));
        }
        // The fill is compared with its Color::none() default and, when set, written as the
        // colour's stored integer.
        if (o.fill != defaults.fill)
            attr(u"Color", QString::number(o.fill.stored()));
        text(u"Shape", o.shapeKind);
        if (o.startColor != defaults.startColor)
            attr(u"BeginColor", QString::number(o.startColor.stored()));
        if (o.endColor != defaults.endColor)
            attr(u"EndColor", QString::number(o.endColor.stored()));
        text(u"Style", o.gradientStyle);
        // CheckBox and Barcode both use the attribute name Expression; the kind picks which field
        // supplies it, so at most one is written.
        if (o.kind == ReportObject::Kind::CheckBox) {
            text(u"Expression", o.checkExpression);
            flag(u"Checked", o.checked);
        }
        if (o.kind == ReportObject::Kind::Barcode) {
            text(u"BarType", o.barcodeType);
            text(u"Expression", o.barcodeExpression);
        }
        // These remaining fields are written for any kind when set, relying on false or empty to
        // mean absent.
        flag(u"Diagonal", o.diagonal);
        text(u"Picture.PropData", o.picturePropData);
        text(u"Page", o.subreportPage);
        flag(u"PrintOnParent", o.printOnParent);
        // Text is the last known attribute for text objects and is written even when empty.
        if (o.isText())
            attr(u"Text", o.text);
        // Preserved attributes go before preserved children, which close out the object.
        extraAttributes(o.extra);
        extraChildren(o.extra);
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

// The temporary Writer lives only for this statement, and out holds the complete document once
// write has ended it.
QByteArray writeLayout(const Report &report)
{
    QByteArray out;
    Writer(&out).write(report);
    return out;
}

} // namespace zv::report
