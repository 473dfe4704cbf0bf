#include "records/EditHistory.h"

void EditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_saved = 0;
}

void EditHistory::record(Step step)
{
    if (m_saved > static_cast<qsizetype>(m_done))
        m_saved = -1; // the saved lines were among the steps dropped now
    m_steps.resize(m_done);
    m_steps.push_back(std::move(step));
    ++m_done;
}
