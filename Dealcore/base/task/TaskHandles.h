#pragma once
// The task centre's handles of its tasks. A handle is a shared pointer to the task whose
// reference count lives in a fixed-size cell of one process-wide arena of contiguous chunks,
// not beside the task's own large object: a look-up that copies a handle touches a few dense
// cells, so its cost does not follow the number of tasks. Holding a handle keeps the task
// alive (through a holder of the task's own pointer). Any thread.
#include <boost/shared_ptr.hpp>

namespace zavodurez {

class TaskImp;

boost::shared_ptr<TaskImp> makeTaskHandle(const boost::shared_ptr<TaskImp>& task);

}  // namespace zavodurez
