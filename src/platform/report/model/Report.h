#pragma once

#include "platform/report/model/Color.h"
#include "platform/report/model/XmlNode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv::report {

// Plain value types throughout: the fill copies and walks them per row, so no item is a QObject.
// Positions and sizes are pixels at 96 per inch; paper sizes and margins are millimetres.

struct Geometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Geometry &, const Geometry &) = default;
};

struct Font {
    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    QString name = QStringLiteral("Arial");
    int height = -13; // negative pixels at 96 per inch
    int style = 0;
    Color color = Color(0);
    int charset = 1;
    double pointSize() const { return -height * 72.0 / 96.0; }
    friend bool operator==(const Font &, const Font &) = default;
};

struct Frame {
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int sides = 0;
    double width = 1;
    Color color = Color(0);
    friend bool operator==(const Frame &, const Frame &) = default;
};

struct DisplayFormat {
    enum class Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Kind::Text;
    QString formatString;
    QString decimalSeparator; // empty: the regional one
    friend bool operator==(const DisplayFormat &, const DisplayFormat &) = default;
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Center, Bottom };

struct ReportObject {
    enum class Kind {
        Memo, SysMemo, Line, Shape, Picture, Gradient, CheckBox, Barcode, Rich, Chart, Cross,
        Subreport, DotMatrixMemo, DotMatrixLine, Other
    };
    Kind kind = Kind::Memo;
    QString className; // the element name it was read from, written back as it was
    QString name;
    Geometry geometry;
    bool visible = true;
    QString dataSetName;
    QString dataSet;
    QString dataField;

    // Text objects.
    QString text;
    Font font;
    bool parentFont = false;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Frame frame;
    Color fill = Color::none();
    bool wordWrap = true;
    bool autoWidth = false;
    QString stretchMode; // "smDontStretch", "smActualHeight", "smMaxHeight"
    DisplayFormat displayFormat;
    double gapX = 2;
    double gapY = 1;
    int rotation = 0;
    bool hideZeros = false;
    bool allowExpressions = true;

    // Shapes ("skRectangle", "skEllipse", ...), gradients, check boxes, barcodes, lines.
    QString shapeKind;
    Color startColor = Color::none();
    Color endColor = Color::none();
    QString gradientStyle;
    QString checkExpression; // check boxes: the expression read as a boolean
    bool checked = false;
    QString barcodeType;
    QString barcodeExpression;
    bool diagonal = false;

    // Pictures: the stream as stored, and the image bytes found in it.
    QString picturePropData;
    QByteArray image;

    // Subreports: the page they print.
    QString subreportPage;
    bool printOnParent = false;

    Preserved extra;

    bool isText() const
    {
        return kind == Kind::Memo || kind == Kind::SysMemo || kind == Kind::DotMatrixMemo;
    }
};

struct Band {
    // Print order among bands of a page: ordering by kind, then by Top.
    enum class Kind {
        ReportTitle, PageHeader, ColumnHeader, Header, GroupHeader, MasterData, DetailData,
        SubdetailData, GroupFooter, Footer, ColumnFooter, ReportSummary, PageFooter, Overlay, Child
    };
    Kind kind = Kind::MasterData;
    QString className;
    QString name;
    Geometry geometry;
    bool visible = true;
    QString dataSetName;
    QString dataSet;
    int rowCount = 0; // data bands without a dataset print this many rows
    QString filter;
    QString condition; // group headers
    QString child; // the child band printed after this one
    bool stretched = false;
    bool startNewPage = false;
    bool keepTogether = false;
    bool keepDetail = false; // data bands: a row stays on one page with its detail rows
    bool keepHeader = false;
    bool keepFooter = false;
    bool reprintOnNewPage = false;
    bool printIfDetailEmpty = false;
    bool allowSplit = false;
    QString outlineText;
    QList<ReportObject> objects;
    Preserved extra;

    bool isData() const
    {
        return kind == Kind::MasterData || kind == Kind::DetailData || kind == Kind::SubdetailData;
    }
};

struct Page {
    enum class Kind { Report, DotMatrix };
    Kind kind = Kind::Report;
    QString className;
    QString name;
    bool visible = true;
    int paperSize = 9; // 9 is A4, 256 a custom size
    double paperWidth = 210;
    double paperHeight = 297;
    bool landscape = false;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    int columns = 0;
    double columnWidth = 0;
    QList<double> columnPositions;
    QString outlineText;
    QList<Band> bands; // in print order after loading
    QList<ReportObject> objects; // objects standing directly on the page
    Preserved extra;

    // Width available to bands, in pixels.
    double printableWidth() const;
};

struct QueryParameter {
    QString name;
    QString dataType; // "ftDate", "ftInteger", "ftString", "ftFloat", ...
    QString expression;
    QString value;
    Preserved extra;
};

struct DataSetDefinition {
    QString className; // "TfrxDBXQuery", "TfrxIBXQuery", ...
    QString name;
    QString userName;
    QString sql;
    QList<QueryParameter> parameters;
    QString master;
    bool enabled = true;
    Geometry geometry;
    Preserved extra;
};

struct DataPage {
    QString name = QStringLiteral("Data");
    double width = 1000;
    double height = 1000;
    QList<DataSetDefinition> dataSets;
    QList<ReportObject> otherObjects;
    Preserved extra;
};

// A dataset the report uses, as listed by the report itself.
struct DataSetReference {
    QString dataSet;
    QString dataSetName;
    friend bool operator==(const DataSetReference &, const DataSetReference &) = default;
};

// Report variables; a name starting with a blank is a category heading.
struct Variable {
    QString name;
    QString value;
    bool isCategory() const { return name.startsWith(u' '); }
    friend bool operator==(const Variable &, const Variable &) = default;
};

struct Report {
    QString version = QStringLiteral("4.11.4");
    bool dotMatrix = false;
    QString author;
    QString name;
    double createDate = 0; // day number
    bool outlineVisible = false;
    bool mdiChild = false;
    QString zoomMode; // "zmDefault", "zmWholePage", "zmPageWidth", "zmManyPages"
    double zoom = 1;
    bool doublePass = false;
    bool useFileCache = false;
    QString scriptLanguage = QStringLiteral("PascalScript");
    QString scriptText;
    QList<DataSetReference> dataSets;
    QList<Variable> variables;
    QList<Page> pages; // report and dot-matrix pages, in file order
    DataPage dataPage;
    bool hasDataPage = false;
    Preserved extra;
    // The version-4 stream of datasets and variables as read; written back while those lists
    // still hold what it encodes.
    QString propData;
    QList<DataSetReference> propDataDataSets;
    QList<Variable> propDataVariables;

    void clear() { *this = Report(); }

    // The first object, band, page or dataset with this name (case-insensitive, as names in
    // the layout language are). Null when none.
    const ReportObject *findObject(QStringView name) const;
    ReportObject *findObject(QStringView name);
    const Band *findBand(QStringView name) const;
    const Page *findPage(QStringView name) const;
    const DataSetDefinition *findDataSet(QStringView name) const;
    DataSetDefinition *findDataSet(QStringView name);
    const Variable *findVariable(QStringView name) const;
};

// Sorts a page's bands into print order: by kind, then by Top (stable for equal Tops).
void sortBands(QList<Band> &bands);

} // namespace zv::report
