#pragma once
// The free assignment of PIO functions to the first eight input and eight
// output ports, free of widgets: the position-count choices with their
// fixed ports, the choice that fits the controller's ports, the check
// before writing, the port bytes as registers, and the assignment taken
// from a parameter file.
//
// The port functions are items (7,24)..(7,27) (inputs) and (7,28)..(7,31)
// (outputs), one byte per port: register k from the first item's address
// holds port 2k in its high byte and port 2k + 1 in its low byte.
#include <QString>

#include <cstdint>
#include <vector>

#include "data/files/RecConv.h"

namespace tavi {

constexpr int kPioCstmPorts = kQntPioCstmPort;  // ports shown and edited
constexpr int kPioPortBytes = 16;      // ports the items hold
constexpr int kPioPortRegs = 8;        // registers of one side
constexpr int kQntPioCstmRow = 5;      // 4, 8, 16, 32, 64 positions
constexpr int kPioFncStart = 11;       // CSTR (inputs), PEND (outputs)

// The positions of a choice (4 << row) and its message (1562 + row).
int PioCstmPositions(int row);
int PioCstmRowMsg(int row);
// The fixed function of a port in a choice, the same on both sides; -1 for
// a port the user assigns.
int PioFixedCode(int row, int port);
// The first choice whose fixed ports both sides hold, -1 when none fits.
int PioCstmFitRow(const uint8_t in[kPioPortBytes], const uint8_t out[kPioPortBytes]);

// The function codes a model's flags allow, ascending (flags null: none).
std::vector<int> PioAssignableCodes(const uint8_t* flags, int count);

// What the check before writing finds: msg 0 when the assignment may be
// written, else 2119 (no choice), 2117 (a port shows a function that may not
// be assigned) or 2118 (a function on several ports of one side); side 0
// inputs, 1 outputs; port the box that takes the focus (-1 none); arg the
// text for the message's %ls.
struct SPioCheck {
  int msg = 0;
  int side = -1;
  int port = -1;
  QString arg;
};
// sel: the index chosen in each port's box within the side's assignable
// codes (negative or beyond them: a function that may not be assigned);
// only the ports the choice leaves to the user are checked.
SPioCheck PioCstmCheck(int row, const int selIn[kPioCstmPorts], const int selOut[kPioCstmPorts], int qntIn,
                       int qntOut, const std::vector<int>& codesIn, const std::vector<int>& codesOut);
QString PioPortLabel(int side, int port);  // "IN 03", "OUT 07"

// Port bytes and registers of one side.
void PioPortsToRegs(const uint8_t bytes[kPioPortBytes], uint16_t regs[kPioPortRegs]);
void PioRegsToPorts(const uint16_t regs[kPioPortRegs], uint8_t bytes[kPioPortBytes]);

// The assignment of a parameter file (see DumpToPioPorts): 0; -1 when
// the file's PIO pattern is not `pattern`; 267 (cannot open) or 269 (bad
// text, or region 7's entry naming registers outside the image).
int ReadPioCstmFile(const QString& path, int pattern, uint8_t in[kPioCstmPorts], uint8_t out[kPioCstmPorts]);

}  // namespace tavi
