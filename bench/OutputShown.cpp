// The program's window on the RS232 Output page, showing what arrives on a port, for measuring
// from outside against another serial terminal (bench/terminal-compare):
//   build/bench/output_shown PORT
// Opens PORT at 115200 baud, starts the display as its Start button does and runs until closed.
#include <QTimer>

#include "BenchProgram.h"
#include "app/Application.h"
#include "fmsmon/OutputPage.h"

int main(int argc, char** argv)
{
    tv::Application application(argc, argv);
    if (argc != 2)
        return tv::bench::Fail("output_shown", "usage: output_shown PORT");
    const auto form1 = tv::bench::OpenProgram(argv[1], 115200);
    if (!form1)
        return tv::bench::Fail("output_shown", std::string("cannot open ") + argv[1]);
    tv::OutputPage* page = form1->TabSheet_Output_FMS;
    form1->SetActivePage(page);
    form1->show();
    page->start_fms_outputClick();
    if (!page->DisplayRunning())
        return tv::bench::Fail("output_shown", "the display did not start");
    return application.exec();
}
