// QtPdf 6.4 loses a few hundred bytes of each document it opens (inside its
// asynchronous loader, whatever the caller does); the sanitizer build would
// otherwise fail every test run that opens a PDF.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QPdfDocumentPrivate\n";
}
