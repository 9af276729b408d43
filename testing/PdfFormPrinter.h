#pragma once
// A printer that prints into a PDF file through the programs' own rendering,
// so tests see what a print gives and how often one was asked for.

#include "platform/FormPrinter.h"

#include <QString>

class PdfFormPrinter : public FormPrinter
{
public:
    explicit PdfFormPrinter(QString fileName) : FFileName(std::move(fileName)) {}
    bool Print(QWidget *form, const PrintSettings &settings, Prompts &prompts) override;
    int pages = 0;
    PrintSettings lastSettings;

private:
    QString FFileName;
};
