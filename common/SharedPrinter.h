#pragma once
// The program's one printer: the printer chosen and set up in the printer
// dialog stays chosen until the program ends. Every print goes to it (the
// table prints of print/ and the chart prints).
class QPrinter;

namespace tavi {

QPrinter& SharedPrinter();

}  // namespace tavi
