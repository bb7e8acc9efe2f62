/*
 * Holds a filled report's pages: the first ones stay in memory up to m_memoryLimit, and once that
 * is reached every later page is appended to a temporary file whose start offsets are recorded.
 * Styles and pictures are stored once each, and pages refer to them by index. page() reads a page
 * back and puts the current page total into the texts listed in totalPageTexts.
 */
#include "platform/report/fill/PreparedReport.h"

#include "platform/core/Error.h"

#include <QDataStream>
#include <QTemporaryFile>

namespace zv::report {

// offsets[i] is where disk page i starts in the file. The cache keeps the last page read and is
// mutable so const reads can fill it.
struct PreparedReport::Disk {
    QTemporaryFile file;
    std::vector<qint64> offsets;
    mutable int cachedIndex = -1;
    mutable PreparedPage cached;
};

PreparedReport::PreparedReport() = default;
PreparedReport::~PreparedReport() = default;
PreparedReport::PreparedReport(PreparedReport &&) noexcept = default;
PreparedReport &PreparedReport::operator=(PreparedReport &&) noexcept = default;

namespace {

// Serializes every field that tells styles apart, so styles that are equal in all of them share
// one key.
QByteArray styleKey(const ItemStyle &s)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << s.font.name << s.font.height << s.font.style << s.font.color.stored() << int(s.hAlign)
        << int(s.vAlign) << s.frame.sides << s.frame.width << s.frame.color.stored() << s.fill.stored()
        << s.wordWrap << s.gapX << s.gapY << s.rotation << s.shapeKind << s.startColor.stored()
        << s.endColor.stored() << s.gradientStyle << s.diagonal;
    return key;
}

void writePage(QDataStream &out, const PreparedPage &p)
{
    out << p.widthMm << p.heightMm << p.landscape << quint32(p.items.size());
    // Items go out as raw memory. readPageFrom must read the fields back in exactly this order.
    out.writeRawData(reinterpret_cast<const char *>(p.items.data()), int(p.items.size() * sizeof(PreparedItem)));
    out << p.texts << p.totalPageTexts;
}

void readPageFrom(QDataStream &in, PreparedPage &p)
{
    quint32 n = 0;
    in >> p.widthMm >> p.heightMm >> p.landscape >> n;
    p.items.resize(n);
    in.readRawData(reinterpret_cast<char *>(p.items.data()), int(n * sizeof(PreparedItem)));
    in >> p.texts >> p.totalPageTexts;
}

} // namespace

// Returns the index of an equal style if one exists; for example, adding the same style twice
// returns 0 both times.
int PreparedReport::addStyle(const ItemStyle &style)
{
    const QByteArray key = styleKey(style);
    const auto it = m_styleIndex.constFind(key);
    if (it != m_styleIndex.cend())
        return *it;
    m_styles.append(style);
    m_styleIndex.insert(key, int(m_styles.size() - 1));
    return int(m_styles.size() - 1);
}

// A linear search that compares the whole byte content.
int PreparedReport::addPicture(const QByteArray &bytes)
{
    const qsizetype i = m_pictures.indexOf(bytes);
    if (i >= 0)
        return int(i);
    m_pictures.append(bytes);
    return int(m_pictures.size() - 1);
}

void PreparedReport::appendPage(PreparedPage page)
{
    ++m_count;
    if (!m_disk && m_memory.size() < m_memoryLimit) {
        m_memory.append(std::move(page));
        return;
    }
    if (!m_disk) {
        m_disk = std::make_unique<Disk>();
        if (!m_disk->file.open())
            throw Error(QStringLiteral("Não foi possível criar o arquivo temporário do relatório: %1")
                            .arg(m_disk->file.errorString()));
    }
    // readPage moves the file position, so seek back to the end before appending.
    m_disk->file.seek(m_disk->file.size());
    m_disk->offsets.push_back(m_disk->file.pos());
    QDataStream out(&m_disk->file);
    writePage(out, page);
    if (out.status() != QDataStream::Ok)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo temporário do relatório."));
}

PreparedPage PreparedReport::page(int index) const
{
    PreparedPage p = readPage(index);
    // While the fill goes on, the pages so far stand in for the total.
    const QString total = QString::number(m_totalPages > 0 ? m_totalPages : m_count);
    for (qint32 t : std::as_const(p.totalPageTexts))
        p.texts[t].replace(totalPagesMarker(), total);
    return p;
}

PreparedPage PreparedReport::readPage(int index) const
{
    if (index < m_memory.size())
        return m_memory[index];
    // Disk pages follow the memory pages; with 64 in memory, index 70 is disk page 6.
    const size_t i = size_t(index - m_memory.size());
    if (m_disk->cachedIndex == int(i))
        return m_disk->cached;
    PreparedPage p;
    m_disk->file.seek(m_disk->offsets.at(i));
    QDataStream in(&m_disk->file);
    readPageFrom(in, p);
    if (in.status() != QDataStream::Ok)
        throw Error(QStringLiteral("Não foi possível ler o arquivo temporário do relatório."));
    m_disk->cachedIndex = int(i);
    m_disk->cached = p;
    return p;
}

// Zero until the memory limit is first exceeded.
int PreparedReport::pagesOnDisk() const
{
    return m_disk ? int(m_disk->offsets.size()) : 0;
}

} // namespace zv::report
