// The paginator's pages: margins, header and footer, the page events, and the outer borders
// drawn when a page's cells are done.
#include "grid/printing/PrintState.h"
#include "platform/devices/Printer.h"
#include "platform/graphics/DrawText.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/Lists.h"
#include "printing/PrintRun.h"

namespace carrelon {

namespace {

// Every header and footer is drawn with these flags. DT_WORDBREAK wraps lines at the rectangle's
// width. DT_NOPREFIX prints '&' as it stands. DT_EDITCONTROL leaves out a last line that would
// only partly show.
constexpr unsigned PageTextFlags = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
// DT_CALCRECT makes DrawTextA work out the wrapped height without drawing. MeasurePageText reads
// that height from the return value.
constexpr unsigned MeasureFlags = PageTextFlags | DT_CALCRECT | DT_NOCLIP;

// Alignment flags of the header and footer; an alignment outside the table (settings nobody
// validated) prints left-aligned.
unsigned PageAlignmentFlag(TAlignment A) {
    switch (A) {
        case taRightJustify:
            return DT_RIGHT;
        case taCenter:
            return DT_CENTER;
        default:
            return DT_LEFT;
    }
}

// The lines are joined with CRLF between them and none after, so "A" and "B" give "A\r\nB". Every
// caller checks for a non-empty list first.
AnsiString JoinLines(const TStrings* Lines) {
    AnsiString Text;
    for (int i = 0; i < Lines->GetCount(); ++i) {
        if (i > 0) Text += "\r\n";
        Text += Lines->Get(i);
    }
    return Text;
}

}  // namespace

void TCarrelonPrintRun::SelectPageFont(const TFont* Font) {
    C->SetFont(Font);
    // Unless poUseFontColors is set, header and footer text prints black whatever the font's
    // colour.
    if (!Has(poUseFontColors)) C->GetFont()->SetColor(clBlack);
    // The preview canvas measures fonts at the screen's resolution but records printer pixels.
    if (!OnPrinter()) C->GetFont()->SetSize(RoundHalfUp(C->GetFont()->GetSize() * BaseScaleY));
}

int TCarrelonPrintRun::MeasurePageText(const AnsiString& Text) {
    const TFont* F = C->GetFont();
    const int Right = PageWidth - RightPx;
    // The cached height is reused only when the text, font handle, font height and both horizontal
    // edges all match. A change to any of them measures again.
    if (Measured.Valid && Measured.Text == Text && Measured.Font == F->GetHandle() &&
        Measured.Size == F->GetHeight() && Measured.Left == LeftPx && Measured.Right == Right)
        return Measured.Height;
    // The rectangle starts with zero height, so the height that DT_CALCRECT reports comes from the
    // wrapped text alone.
    TRect R{LeftPx, 0, Right, 0};
    const int Height = DrawTextA(C->GetHandle(), Text, R, MeasureFlags);
    Measured = {Text, F->GetHandle(), F->GetHeight(), LeftPx, Right, Height, true};
    return Height;
}

void TCarrelonPrintRun::CalcPageMetrics() {
    const TCarrelonPrintMargins* M = d.PrintState().FPrintMargins.get();
    const long double PW = PageWidth;
    const long double PH = PageHeight;
    // Margins are fractions of the page size. A 4800-pixel width with a left margin of 0.05 gives
    // LeftPx 240.
    LeftPx = RoundHalfUp(PW * M->GetLeft());
    RightPx = RoundHalfUp(PW * M->GetRight());
    BottomPx = RoundHalfUp(PH * M->GetBottom());
    // The first band of a run that continues an open page starts where that page left off. It uses
    // AFraction of the page height plus ATop screen pixels scaled to printer pixels. For example,
    // 6600 × 0.5 + 100 × 6.25 gives 3925.
    if ((AMode == PrintContinueJob || AMode == PrintCloseJob) && BandCounter == 0)
        TopPx = RoundHalfUp(PH * AFraction + static_cast<long double>(ATop) * BaseScaleY);
    else
        TopPx = RoundHalfUp(PH * M->GetTop());
    const TCarrelonPrintHeaderFooter* Footer = d.PrintState().FPrintFooter.get();
    // With no footer lines, no space is reserved and the canvas font is left as it was.
    if (Footer->GetLines()->GetCount() == 0) {
        FooterTextPx = FooterPx = 0;
        return;
    }
    // The footer font goes on the canvas before measuring, because MeasurePageText measures with
    // whatever font the canvas holds.
    SelectPageFont(Footer->GetFont());
    FooterTextPx = MeasurePageText(JoinLines(Footer->GetLines()));
    // The footer's space is its text height plus its distance, and the distance is rounded on its
    // own. A 150-pixel text with 6600 × 0.02 = 132 gives 282. FooterTextPx stays separate because
    // PrintPageFooter needs only the text part.
    FooterPx = RoundHalfUp(static_cast<long double>(FooterTextPx) +
                           RoundHalfUp(PH * Footer->GetDistance()));
}

void TCarrelonPrintRun::PrintPageHeader() {
    const TCarrelonPrintHeaderFooter* Header = d.PrintState().FPrintHeader.get();
    if (Header->GetLines()->GetCount() == 0) {
        HeaderPx = 0;
        return;
    }
    const AnsiString Text = JoinLines(Header->GetLines());
    const int Distance = RoundHalfUp(static_cast<long double>(PageHeight) * Header->GetDistance());
    SelectPageFont(Header->GetFont());
    int Height;
    // Text is drawn only on pages that are output. On every other page it is measured, so HeaderPx
    // comes out the same either way.
    if (PageOutput()) {
        C->GetBrush()->SetColor(clWhite);
        const TRect Clip = C->GetClipRect();
        TRect R{LeftPx, TopPx, Clip.Right - RightPx, Clip.Bottom - BottomPx};
        Height = DrawTextA(C->GetHandle(), Text, R,
                           PageTextFlags | PageAlignmentFlag(Header->GetAlignment()));
    } else {
        // Measured only, so that the pages break as they do when all are printed.
        Height = MeasurePageText(Text);
    }
    // HeaderPx holds the header's text height plus its distance from the first row.
    HeaderPx = RoundHalfUp(static_cast<long double>(Height) + Distance);
}

void TCarrelonPrintRun::PrintPageFooter() {
    const TCarrelonPrintHeaderFooter* Footer = d.PrintState().FPrintFooter.get();
    // The footer's space was reserved by CalcPageMetrics even on pages where nothing is drawn
    // here.
    if (!PageOutput() || Footer->GetLines()->GetCount() == 0) return;
    SelectPageFont(Footer->GetFont());
    C->GetBrush()->SetColor(clWhite);
    const TRect Clip = C->GetClipRect();
    // The footer ends at the bottom margin.
    TRect R{LeftPx, Clip.Bottom - BottomPx - FooterTextPx, Clip.Right - RightPx,
            Clip.Bottom - BottomPx};
    DrawTextA(C->GetHandle(), JoinLines(Footer->GetLines()), R,
              PageTextFlags | PageAlignmentFlag(Footer->GetAlignment()));
}

void TCarrelonPrintRun::StartPrintPage() {
    d.PrintState().FPrintOuterBorders.clear();
    // Page numbers come from the printer when printing and from PageCounter + 1 on a preview.
    if (q->OnPrintPageBegin)
        q->OnPrintPageBegin(q, OnPrinter() ? Prn->GetPageNumber() : PageCounter + 1);
    // The metrics come before the header because PrintPageHeader draws at LeftPx and TopPx.
    CalcPageMetrics();
    // A continued page and the page-columns beside it carry no header.
    if ((AMode == PrintContinueJob || AMode == PrintCloseJob) && BandCounter == 0)
        HeaderPx = 0;
    else
        PrintPageHeader();
}

void TCarrelonPrintRun::StartContinuedPrintPage() {
    // Outer borders recorded on the previous page are dropped. A continued page starts its own
    // list.
    d.PrintState().FPrintOuterBorders.clear();
    if (q->OnPrintPageContinued) q->OnPrintPageContinued(q, Prn->GetPageNumber());
    // A continued page has no header, so no space is reserved for one.
    HeaderPx = 0;
    CalcPageMetrics();
}

void TCarrelonPrintRun::DrawOuterBorders() {
    // These bands are drawn after the page's cells, so they lie over the cells' edges.
    for (const auto& B : d.PrintState().FPrintOuterBorders)
        FillFrameBand(B.CellRect, B.BorderRect, B.Color);
}

void TCarrelonPrintRun::FinishPrintPage() {
    // The borders are drawn before the footer, and the footer is drawn only on pages that are
    // output.
    DrawOuterBorders();
    PrintPageFooter();
}

void TCarrelonPrintRun::FinishLastPrintPage() {
    DrawOuterBorders();
    // An open job's last page gets its footer from whoever finishes it.
    if (AMode == PrintWholeJob || AMode == PrintCloseJob) PrintPageFooter();
}

}  // namespace carrelon
