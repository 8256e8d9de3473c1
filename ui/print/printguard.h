// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPrintDialog>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MessageBoxes;
class QPrinter;
class QWidget;

// What every print of the program shares so that a print server that hangs never freezes it: the question whether the
// server answers, put on a thread of its own with a limit, and the print dialog whose OK asks it first. The print
// module's list and the chart windows both print through these.

// What came of asking the print server whether it answers.
enum class ServerAnswer {
    Answers,
    NoAnswer,   // nothing within the time: a server that hangs
    NotRunning, // nothing listens where the server should be
};

// How long the print server may take to answer.
inline constexpr std::chrono::milliseconds kPrintServerTimeout{2000};

// What the print server says about itself and the jobs handed to it. The real one asks CUPS; tests put a fake in its
// place.
class PrintServer {
public:
    virtual ~PrintServer() = default;
    // The question whether the server answers, made on this thread and put on a thread of its own: it owns all it
    // needs there, since a server that hangs keeps that thread past the wait, and it ends by itself within about the
    // time. Nothing of this thread waits for it longer than the time.
    virtual std::function<ServerAnswer()> question(std::chrono::milliseconds timeout) = 0;
    // Told what came of the question: while the server does not answer, nothing of this thread may wait for it.
    virtual void answered(ServerAnswer answer) { (void)answer; }
    // After the device ended a document: why the job did not reach the printer, or nothing when it did (or when the
    // device writes a file).
    virtual std::optional<QString> jobRefusal(const QPrinter& device) = 0;
    // Whether the device's printer holds its jobs (paused).
    virtual bool holdsJobs(const QPrinter& device) = 0;
};

// The system's print server, asked through CUPS.
std::unique_ptr<PrintServer> newCupsPrintServer();

// Asks the server on a thread of its own and waits for its answer, kPrintServerTimeout at most, the windows drawn
// meanwhile.
ServerAnswer askPrintServer(PrintServer& server);

// The same, what the user does meanwhile held and done once the wait is over, before a dialog or a message would
// block it.
ServerAnswer askPrintServerHoldingInput(PrintServer& server);

// Says why the printer cannot be used and asks whether to print into a PDF file instead; the file the user picks, or
// nothing when the user declines or cancels.
QString offerPdfFile(MessageBoxes& boxes, QWidget* window, ServerAnswer answer, const QString& documentName);

// The dialog's own OK asks the print server about the chosen printer and waits for it without end: the server is asked
// first, with the limit the question before the dialog has. Without an answer the dialog closes as cancelled and
// unanswered() says why.
class GuardedPrintDialog final : public QPrintDialog {
public:
    GuardedPrintDialog(QPrinter* printer, QWidget* parent, std::function<ServerAnswer()> ask);

    void accept() override;
    // Qt's field for a list of pages refuses valid lists with an English message; the from and to boxes do the same
    // work. Called once the dialog's options are set.
    void offerOnlyFirstAndLastPage();

    std::optional<ServerAnswer> unanswered() const { return m_unanswered; }

private:
    std::function<ServerAnswer()> m_ask;
    std::optional<ServerAnswer> m_unanswered;
};
