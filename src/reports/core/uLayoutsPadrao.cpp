/*
 * Returns the two starter layouts as XML documents for the report engine. They are written as raw
 * string literals, so the markup's quotes need no C++ escaping. The laser layout has a centred
 * title with a rule beneath it and a footer with date, time and page of total pages. The
 * dot-matrix layout has a title header and a page-number footer on a page with zero margins.
 */
#include "reports/core/uLayoutsPadrao.h"

namespace uLayoutsPadrao {

QByteArray frxPadraoLaser()
{
    // The header, the title and the rule all span 718.1107. The two 300-wide footer memos sit at 0
    // and at 418.1107, so the right one ends at 418.1107 + 300 = 718.1107, the band's right edge.
    // The script text is an empty begin/end block, with its line breaks written as XML character
    // references.
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4" DotMatrixReport="False" ReportOptions.Author="Zorvanti S/C Ltda. - Software" PreviewOptions.Zoom="1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxPageHeader Name="PageHeader1" Height="41.57483" Left="0" Top="18.89765" Width="718.1107">
      <TfrxMemoView Name="mmTitulo" Left="0" Top="3.77953" Width="718.1107" Height="22.67718" Font.Charset="1" Font.Color="0" Font.Height="-16" Font.Name="Arial" Font.Style="1" HAlign="haCenter" Text="Título do relatório"/>
      <TfrxLineView Name="lnCabecalho" Left="0" Top="37.7953" Width="718.1107" Height="0" Frame.Typ="4"/>
    </TfrxPageHeader>
    <TfrxPageFooter Name="PageFooter1" Height="22.67718" Left="0" Top="120.94496" Width="718.1107">
      <TfrxMemoView Name="mmData" Left="0" Top="3.77953" Width="300" Height="18.89765" Font.Charset="1" Font.Color="0" Font.Height="-11" Font.Name="Arial" Font.Style="0" Text="[Date] [Time]"/>
      <TfrxMemoView Name="mmPagina" Left="418.1107" Top="3.77953" Width="300" Height="18.89765" Font.Charset="1" Font.Color="0" Font.Height="-11" Font.Name="Arial" Font.Style="0" HAlign="haRight" Text="Página [Page#] de [TotalPages#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)");
}

QByteArray frxPadraoMatricial()
{
    // Here the page and memos are the DMP kinds, and the memos carry no font attributes. Every
    // size and position is a multiple of 16, and the page memo ends at 528 + 240 = 768, the width
    // of the bands.
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4" DotMatrixReport="True" ReportOptions.Author="Zorvanti S/C Ltda. - Software" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxDMPPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxPageHeader Name="PageHeader1" Height="32" Left="0" Top="16" Width="768">
      <TfrxDMPMemoView Name="mmTitulo" Left="0" Top="0" Width="768" Height="16" HAlign="haCenter" Text="Título do relatório"/>
    </TfrxPageHeader>
    <TfrxPageFooter Name="PageFooter1" Height="16" Left="0" Top="96" Width="768">
      <TfrxDMPMemoView Name="mmPagina" Left="528" Top="0" Width="240" Height="16" HAlign="haRight" Text="Pag. [Page#]"/>
    </TfrxPageFooter>
  </TfrxDMPPage>
</TfrxReport>
)");
}

} // namespace uLayoutsPadrao
