-- Run by osklet_lsp_test.sh in nvim --headless with the file to check as
-- the current buffer: require('osklet').setup(), then writes to $LSP_OUT
-- the diagnostics as LINE:COLUMN:MESSAGE (bytes, from 1), once there are
-- $LSP_COUNT; then types $LSP_TYPED on line $LSP_LINE right after the
-- first $LSP_AFTER in it, as a user would, writes the edited buffer to
-- $LSP_EDITED and the diagnostics once there are $LSP_COUNT_AFTER.
local out = {}
local buf = vim.api.nvim_get_current_buf()

local harness = dofile(vim.fn.fnamemodify(
  debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')
harness.result = os.getenv('LSP_OUT')
local fail = harness.fail

local function report(count)
  if not vim.wait(60000, function()
    return #vim.diagnostic.get(buf) == count
  end, 20) then
    fail('no ' .. count .. ' diagnostics after a minute, but '
      .. #vim.diagnostic.get(buf))
  end
  local list = vim.diagnostic.get(buf)
  table.sort(list, function(a, b)
    return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col)
  end)
  for _, d in ipairs(list) do
    table.insert(out, string.format('%d:%d:%s', d.lnum + 1, d.col + 1, d.message))
  end
end

local function main()
require('osklet').setup()
report(tonumber(os.getenv('LSP_COUNT')))
table.insert(out, '--')

local row = tonumber(os.getenv('LSP_LINE')) - 1
local after = os.getenv('LSP_AFTER')
local line = vim.api.nvim_buf_get_lines(buf, row, row + 1, true)[1]
local at = line:find(after, 1, true)
if at == nil then
  fail('no ' .. after .. ' on line ' .. (row + 1) .. ': ' .. line)
end
local col = at - 1 + #after
vim.api.nvim_buf_set_text(buf, row, col, row, col, { os.getenv('LSP_TYPED') })
vim.cmd('silent write! ' .. vim.fn.fnameescape(os.getenv('LSP_EDITED')))
report(tonumber(os.getenv('LSP_COUNT_AFTER')))

vim.fn.writefile(out, os.getenv('LSP_OUT'))
end

harness.run(main)
