/*
 * Tests the report layout reader and writer: readLayout turns file bytes into a Report model,
 * writeLayout turns a model back into bytes, and the checks compare model fields against fixture
 * files. Small helpers load fixtures, pull preserved attributes out of the model and list band
 * names. The cases cover legacy PropData-encoded lists, comma decimals, byte repair before
 * parsing, keeping unknown XML through a save, band ordering, stored colours, dot-matrix pages,
 * damaged PropData and the messages given for input that is not a layout. Several tests read,
 * write and read again, so they rely on the writer and the reader agreeing.
 */
#include "platform/core/Error.h"
#include "platform/report/model/LayoutReader.h"
#include "platform/report/model/LayoutWriter.h"
#include "platform/report/model/PropData.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace zv::report;

namespace {

// Reads a fixture file whole from ZV_FIXTURES_DIR. A file that cannot be opened stops the whole
// run through qFatal rather than failing a single test.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(ZV_FIXTURES_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Returns the first attribute with this exact name. The "<absent>" marker makes a missing
// attribute show up plainly in a failed comparison instead of looking like an empty value.
QString attribute(const Preserved &p, const QString &name)
{
    for (const auto &a : p.attributes)
        if (a.name == name)
            return a.value;
    return QStringLiteral("<absent>");
}

// Band names in the page's stored order, used to check the order the reader produces.
QStringList bandNames(const Page &page)
{
    QStringList names;
    for (const auto &b : page.bands)
        names.append(b.name);
    return names;
}

} // namespace

class tst_ReportLayout : public QObject {
    Q_OBJECT
private slots:
    void readsVersion4PropDataAndCommaDecimals()
    {
        // This fixture writes decimals with commas and keeps its variables and datasets in
        // PropData, so these fields exist only if both are decoded.
        const Report r = readLayout(fixture("layout-v4-propdata-comma-decimals.fr3"));
        QCOMPARE(r.version, QStringLiteral("4.11.4"));
        QCOMPARE(r.author, QStringLiteral("Equipe"));
        QCOMPARE(r.name, QStringLiteral("Clientes"));
        QCOMPARE(r.createDate, 39448.5);
        QCOMPARE(r.scriptText, QStringLiteral("begin\r\n\r\nend."));

        QCOMPARE(r.dataSets.size(), 2);
        // Entries compare as (name, user name) pairs, so Q1 here is the same dataset that
        // findDataSet below finds under its user name "Clientes".
        QCOMPARE(r.dataSets[0], (DataSetReference{QStringLiteral("Q1"), QStringLiteral("Clientes")}));
        QCOMPARE(r.dataSets[1], (DataSetReference{QStringLiteral("Q2"), QStringLiteral("Pedidos")}));
        QCOMPARE(r.variables.size(), 3);
        // The first variable is a category entry, so "titulo" and "Minimo" are found by name
        // rather than by position.
        QVERIFY(r.variables[0].isCategory());
        // Variable values keep their expression form, quotes included, and are not evaluated.
        QCOMPARE(r.findVariable(u"titulo")->value, QStringLiteral("'Relatório de Clientes'"));
        QCOMPARE(r.findVariable(u"Minimo")->value, QStringLiteral("100"));

        QVERIFY(r.hasDataPage);
        QCOMPARE(r.dataPage.dataSets.size(), 2);
        const DataSetDefinition *q1 = r.findDataSet(u"Clientes");
        QVERIFY(q1);
        QCOMPARE(q1->name, QStringLiteral("Q1"));
        QVERIFY(q1->sql.startsWith(QStringLiteral("SELECT CODIGO, NOME, VALOR   \r\nFROM")));
        QVERIFY(q1->sql.endsWith(QStringLiteral(">= :INICIO")));
        QCOMPARE(q1->parameters.size(), 1);
        QCOMPARE(q1->parameters[0].name, QStringLiteral("INICIO"));
        QCOMPARE(q1->parameters[0].dataType, QStringLiteral("ftDate"));
        QCOMPARE(q1->parameters[0].expression, QStringLiteral("<DataInicial>"));
        QCOMPARE(q1->parameters[0].value, QStringLiteral("01/01/2020"));
        QVERIFY(q1->enabled);
        // findDataSet matches by name as well as by user name, so "Q2" finds the detail dataset,
        // whose master is Q1.
        const DataSetDefinition *q2 = r.findDataSet(u"Q2");
        QCOMPARE(q2->master, QStringLiteral("Q1"));
        QVERIFY(!q2->enabled);

        QCOMPARE(r.pages.size(), 1);
        const Page &page = r.pages[0];
        QCOMPARE(page.leftMargin, 10.5);
        QCOMPARE(page.topMargin, 12.25);
        QCOMPARE(page.columns, 2);
        QCOMPARE(page.columnWidth, 94.5);
        // Two columns of width 94.5 give column positions 0 and 94.5.
        QCOMPARE(page.columnPositions, (QList<double>{0, 94.5}));
        QCOMPARE(bandNames(page), (QStringList{"PageHeader1", "MasterData1"}));
        const Band &data = page.bands[1];
        QCOMPARE(data.geometry.top, 86.92919);
        QCOMPARE(data.geometry.width, 718.1107);
        QCOMPARE(data.filter, QStringLiteral("<Clientes.\"VALOR\"> > 0"));
        const ReportObject *memo1 = r.findObject(u"MEMO1");
        QVERIFY(memo1);
        QCOMPARE(memo1->dataField, QStringLiteral("NOME"));
        QCOMPARE(memo1->font.style, int(Font::Bold));
        const ReportObject *memo2 = r.findObject(u"Memo2");
        // A tiny negative top read from comma notation is kept exactly rather than rounded to
        // zero.
        QCOMPARE(memo2->geometry.top, -1.27e-15);
        QCOMPARE(memo2->displayFormat.kind, DisplayFormat::Kind::Numeric);
        QCOMPARE(memo2->displayFormat.formatString, QStringLiteral("%2,2n"));
        QCOMPARE(memo2->hAlign, HAlign::Right);
    }

    void repairsWindows1252BytesBeforeParsing()
    {
        // The fixture holds Windows-1252 bytes next to text already in UTF-8. Both must come out
        // right, so the repair may touch only bytes that are not valid UTF-8.
        const QByteArray bytes = fixture("layout-windows1252-bytes.fr3");
        const Report r = readLayout(bytes);
        QCOMPARE(r.findObject(u"Memo1")->text, QStringLiteral("Relatório de Preços – Olá €"));
        QCOMPARE(r.findObject(u"Memo2")->text, QStringLiteral("Já em UTF-8: ção"));
    }

    void repairUtf8_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("valid two-byte") << QByteArray("a\xc3\xa7") << QByteArray("a\xc3\xa7");
        QTest::newRow("valid four-byte") << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80");
        // A byte that cannot start valid UTF-8 here is read as a code-page character and written
        // as that character's UTF-8 form, growing by one byte.
        QTest::newRow("lone code-page byte") << QByteArray("a\xe7o") << QByteArray("a\xc3\xa7o");
        QTest::newRow("euro sign byte") << QByteArray("\x80") << QByteArray("\xe2\x82\xac");
        // A lead byte with nothing after it is treated like any lone byte, so the single trailing
        // byte becomes two.
        QTest::newRow("truncated sequence at end") << QByteArray("x\xc3") << QByteArray("x\xc3\x83");
        // Overlong forms and surrogate encodings count as invalid too, so each of their bytes is
        // converted separately instead of being kept as a sequence.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("\xc3\x80\xc2\xaf");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\xc3\xad\xc2\xa0\xe2\x82\xac");
    }
    void repairUtf8()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(zv::report::repairUtf8(input), expected);
    }

    void keepsUnknownAttributesAndElementsOnRoundTrip()
    {
        // The fixture carries attributes and child elements the model does not know about. They
        // are kept in the extra fields of the report, data page, datasets, parameters, pages,
        // bands and objects.
        const Report first = readLayout(fixture("layout-unknown-attributes-kept.fr3"));
        const QByteArray saved = writeLayout(first);
        // Reading the written bytes rather than the first model proves the writer emits the
        // preserved parts again.
        const Report r = readLayout(saved);

        QCOMPARE(attribute(r.extra, "Futuro"), QStringLiteral("manter"));
        QCOMPARE(r.extra.children.size(), 1);
        // Whole unknown elements, such as a dialog page with its own children, survive as nested
        // preserved nodes.
        QCOMPARE(r.extra.children[0].name, QStringLiteral("TfrxDialogPage"));
        QCOMPARE(r.extra.children[0].children[0].attributes[1].value, QStringLiteral("OK"));
        QCOMPARE(attribute(r.dataPage.extra, "Extra"), QStringLiteral("1"));
        QCOMPARE(r.dataPage.extra.children.size(), 1); // the user dataset
        QCOMPARE(attribute(r.dataPage.dataSets[0].extra, "Database"), QStringLiteral("IBDatabase1"));
        QCOMPARE(attribute(r.dataPage.dataSets[0].parameters[0].extra, "Cor"), QStringLiteral("azul"));
        QCOMPARE(r.dataPage.dataSets[0].className, QStringLiteral("TfrxIBXQuery"));

        const Page &page = r.pages[0];
        QCOMPARE(attribute(page.extra, "MirrorMode"), QStringLiteral("[]"));
        const Band &band = page.bands[0];
        QCOMPARE(band.name, QStringLiteral("MasterData1"));
        QCOMPARE(attribute(band.extra, "NovaOpcao"), QStringLiteral("x"));
        // Event handler names are not modelled and travel as preserved attributes.
        QCOMPARE(attribute(band.extra, "OnBeforePrint"), QStringLiteral("MasterData1OnBeforePrint"));
        QCOMPARE(band.extra.children.size(), 1);
        QCOMPARE(band.extra.children[0].name, QStringLiteral("TfrxFutureView"));
        const ReportObject *memo = r.findObject(u"Memo1");
        // Dotted attribute names are kept as single names, not split into nested properties.
        QCOMPARE(attribute(memo->extra, "Highlight.Condition"), QStringLiteral("Value < 0"));
        QCOMPARE(attribute(memo->extra, "ShiftMode"), QStringLiteral("smWhenOverlapped"));
        QCOMPARE(memo->extra.children.size(), 1);
        QCOMPARE(memo->extra.children[0].children.size(), 2);
        QCOMPARE(attribute(r.findObject(u"Logo")->extra, "Center"), QStringLiteral("True"));

        // What the model knows survives too.
        QCOMPARE(r.scriptText, first.scriptText);
        QVERIFY(r.scriptText.contains(QStringLiteral("Memo1.Visible := True;\r\n")));
        QCOMPARE(r.variables, first.variables);
        // An ampersand in a value must be escaped on write and restored on read.
        QCOMPARE(r.variables[1].value, QStringLiteral("'Loja & Cia'"));
        QCOMPARE(r.dataSets, first.dataSets);
        // Saving again gives the same bytes.
        QCOMPARE(writeLayout(r), saved);
    }

    void readsWhatRealFilesContain()
    {
        const Report r = readLayout(fixture("layout-unknown-attributes-kept.fr3"));
        // Same fixture as the round-trip test, now checking the fields the model does interpret.
        QVERIFY(r.outlineVisible);
        QVERIFY(r.mdiChild);
        QCOMPARE(r.zoomMode, QStringLiteral("zmPageWidth"));
        QVERIFY(r.doublePass);
        QCOMPARE(r.dataSets.size(), 1);
        QCOMPARE(r.dataSets[0].dataSetName, QStringLiteral("Itens"));

        const Page &page = r.pages[0];
        QCOMPARE(page.paperSize, 256);
        QCOMPARE(page.paperWidth, 100.0);
        QCOMPARE(page.paperHeight, 150.5);
        QVERIFY(page.landscape);
        const Band &data = page.bands[0];
        QCOMPARE(data.rowCount, 3);
        // This band carries no dataset name and a row count of 3, so it prints a fixed number of
        // rows.
        QVERIFY(data.dataSetName.isEmpty());
        QCOMPARE(data.child, QStringLiteral("Child1"));
        QVERIFY(data.keepTogether);
        QVERIFY(data.stretched);

        QCOMPARE(page.objects.size(), 2);
        QCOMPARE(page.objects[0].name, QStringLiteral("NaPagina"));
        // Objects can sit directly on the page outside any band. This one has no fill.
        QVERIFY(page.objects[0].fill.isNone());
        const ReportObject *logo = r.findObject(u"Logo");
        QCOMPARE(logo->kind, ReportObject::Kind::Picture);
        QImage image;
        // The picture's bytes must load as an image, here a 2 by 1 image whose first pixel is pure
        // red.
        QVERIFY(image.loadFromData(logo->image));
        QCOMPARE(image.size(), QSize(2, 1));
        QCOMPARE(image.pixelColor(0, 0), QColor(255, 0, 0));

        const ReportObject *sub = r.findObject(u"Subreport1");
        QCOMPARE(sub->kind, ReportObject::Kind::Subreport);
        QCOMPARE(sub->subreportPage, QStringLiteral("Page2"));
        QVERIFY(sub->printOnParent);
        // The page a subreport prints is kept among the report pages but is marked invisible.
        QVERIFY(!r.findPage(u"Page2")->visible);
    }

    void ordersBandsByKindAndTop()
    {
        const Report r = readLayout(fixture("layout-bands-out-of-order.fr3"));
        // The fixture lists bands out of order. The reader sorts them by kind and then by top, so
        // nested group headers run outer to inner and group footers inner to outer around the data
        // band.
        QCOMPARE(bandNames(r.pages[0]),
                 (QStringList{"ReportTitle1", "PageHeader1", "Header1", "GroupHeaderExterno",
                              "GroupHeaderInterno", "MasterData1", "GroupFooter1", "GroupFooterExterno",
                              "Footer1", "ReportSummary1", "PageFooter1"}));
        const Band *outer = r.findBand(u"GroupHeaderExterno");
        QCOMPARE(outer->condition, QStringLiteral("Q1.\"CIDADE\""));
        QVERIFY(outer->startNewPage);
    }

    void readsBgrAndSystemColours_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QColor>("font");
        QTest::addColumn<QColor>("fill");
        // An invalid QColor stands for no fill, which is what toQColor gives for an object without
        // one.
        QTest::newRow("red text") << "Vermelho" << QColor(255, 0, 0) << QColor();
        QTest::newRow("blue text on green") << "Azul" << QColor(0, 0, 255) << QColor(0, 255, 0);
        // System colours are resolved to fixed RGB values when converted, black for text and 240,
        // 240, 240 for the fill here.
        QTest::newRow("system colours") << "Sistema" << QColor(0, 0, 0) << QColor(240, 240, 240);
        QTest::newRow("no fill") << "SemCor" << QColor(0, 0, 0) << QColor();
    }
    void readsBgrAndSystemColours()
    {
        QFETCH(QString, object);
        QFETCH(QColor, font);
        QFETCH(QColor, fill);
        const Report r = readLayout(fixture("layout-bgr-and-system-colours.fr3"));
        const ReportObject *o = r.findObject(object);
        QVERIFY(o);
        QCOMPARE(o->font.color.toQColor(), font);
        QCOMPARE(o->fill.toQColor(), fill);
    }

    void readsDotMatrixPages()
    {
        // The colour fixture is also a dot-matrix layout, so the same file checks page and object
        // kinds.
        Report r = readLayout(fixture("layout-bgr-and-system-colours.fr3"));
        QVERIFY(r.dotMatrix);
        QCOMPARE(r.pages[0].kind, Page::Kind::DotMatrix);
        QCOMPARE(r.pages[0].paperWidth, 215.9);
        QCOMPARE(r.pages[0].bands[0].rowCount, 5);
        QCOMPARE(r.findObject(u"Vermelho")->kind, ReportObject::Kind::DotMatrixMemo);
        QCOMPARE(r.findObject(u"Linha")->kind, ReportObject::Kind::DotMatrixLine);
        const ReportObject *plain = r.findObject(u"SemCor");
        // Frame sides combine as flags, so top and bottom alone leave the left and right edges
        // undrawn.
        QCOMPARE(plain->frame.sides, Frame::Top | Frame::Bottom);
        QCOMPARE(plain->frame.color.toQColor(), QColor(128, 128, 128));
        // Colours keep their stored numbers through a save.
        const Report again = readLayout(writeLayout(r));
        // The resolved RGB is only for display. The stored number of a system colour is written
        // back as read, and "none" stays none.
        QCOMPARE(again.findObject(u"Sistema")->fill.stored(), qint64(-16777201));
        QCOMPARE(again.findObject(u"SemCor")->fill, Color::none());
        QCOMPARE(again.pages[0].className, QStringLiteral("TfrxDMPPage"));
        // clear empties the model, so later lookups must return null rather than stale objects.
        r.clear();
        QVERIFY(r.pages.isEmpty());
        QVERIFY(!r.findObject(u"Vermelho"));
    }

    void writesPropDataBackWhileListsAreUnchanged()
    {
        const QByteArray bytes = fixture("layout-v4-propdata-comma-decimals.fr3");
        Report r = readLayout(bytes);
        // As long as variables and datasets are unchanged, the original PropData string is written
        // back as it was and no separate Variables element appears.
        const QByteArray unchanged = writeLayout(r);
        QVERIFY(unchanged.contains("PropData=\"" + r.propData.toLatin1() + '"'));
        QVERIFY(!unchanged.contains("<Variables>"));

        // Once a list changes, the stale PropData cannot be reused, so it is dropped and the lists
        // are written as elements that read back equal.
        r.variables.append({QStringLiteral("Novo"), QStringLiteral("1")});
        const QByteArray changed = writeLayout(r);
        QVERIFY(!changed.contains("PropData="));
        const Report again = readLayout(changed);
        QCOMPARE(again.variables, r.variables);
        QCOMPARE(again.dataSets, r.dataSets);
    }

    void decodesDamagedPropDataAsFarAsItGoes()
    {
        // A dataset entry cut short after the first one.
        QByteArray stream = QByteArray("\x08") + "Datasets" + '\x01' + '\x06';
        // The entry is 28 characters long, and the single byte before it holds that length.
        const QByteArray entry(" DataSet=\"A\" DataSetName=\"B\"");
        // The bytes after the entry break off the list. The decoder then gives up on the list and
        // returns no datasets rather than throwing.
        stream += char(entry.size()) + entry + "\x0c\xff\xff\x00\x00";
        const auto content = decodeReportPropData(QString::fromLatin1(stream.toHex()));
        QCOMPARE(content.dataSets.size(), 0);
        // Text that is not hex gives an empty result instead of an error.
        QVERIFY(decodeReportPropData(u"zz-not-hex").variables.isEmpty());
    }

    void refusesWhatIsNotALayout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Each message is matched as a substring of the error text, so only the distinctive part
        // is listed.
        QTest::newRow("empty") << QByteArray() << "Layout inválido";
        QTest::newRow("other root") << QByteArray("<DATAPACKET/>") << "não é um layout";
        // Unknown elements nested 100000 deep are refused with their own message instead of being
        // kept.
        QTest::newRow("kept elements nested too deep")
            << "<TfrxReport>" + QByteArray("<X>").repeated(100000) + QByteArray("</X>").repeated(100000) + "</TfrxReport>"
            << "elementos aninhados demais";
        // For malformed XML the message includes the line where parsing failed.
        QTest::newRow("broken xml") << QByteArray("<TfrxReport><TfrxReportPage></TfrxReport>") << "Layout inválido na linha 1";
    }
    void refusesWhatIsNotALayout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            readLayout(bytes);
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void parsesNumbersWithEitherSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "22.67718" << 22.67718;
        QTest::newRow("comma") << "22,67718" << 22.67718;
        QTest::newRow("comma exponent") << "-1,27E-15" << -1.27e-15;
        // Blank or unparsable text reads as 0 instead of raising an error.
        QTest::newRow("blank") << " " << 0.0;
        QTest::newRow("garbage") << "abc" << 0.0;
    }
    void parsesNumbersWithEitherSeparator()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(parseLayoutNumber(text), value);
    }
};

QTEST_GUILESS_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"
