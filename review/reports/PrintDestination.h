#pragma once
// Where reports and strips print: the print queue chosen last in a print dialog (kept in the
// settings) while the machine has it, else the system's default queue; none without either.
#include <string>

class PrintQueues;

namespace print_destination {

// Empty when there is none.
std::string queueName(const PrintQueues& queues);
// Remembers the queue a print dialog sent a job to.
void remember(const std::string& queue);

}  // namespace print_destination
