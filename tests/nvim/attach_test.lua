-- Run by attach_test.sh in nvim --headless, in a folder of files with
-- faults: $ATTACH_BEFORE (names, one a line) are loaded first, the last
-- current and the others hidden; then the Lua file $ATTACH_SETUP runs,
-- a set-up as documented, with the server's command of this build; then
-- each of $ATTACH_AFTER is opened with :edit. Once the client is up, it
-- writes to $ATTACH_OUT the name of each buffer that has it, once that
-- buffer has its diagnostics. 'ignorecase' is on, as many users have it.
local function lines(name)
  return vim.fn.readfile(os.getenv(name))
end

local harness = dofile(vim.fn.fnamemodify(
  debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')
harness.result = os.getenv('ATTACH_OUT')
local wait = harness.wait

local function main()
  vim.o.ignorecase = true
  vim.o.hidden = true
  for _, name in ipairs(lines('ATTACH_BEFORE')) do
    vim.cmd('edit ' .. vim.fn.fnameescape(name))
  end

  -- The documented options, but for the server: this build's.
  local osklet = require('osklet')
  local setup = osklet.setup
  osklet.setup = function(options)
    options = options or {}
    if options.cmd then
      options.cmd[1] = os.getenv('ATTACH_SERVER')
    end
    setup(options)
  end
  dofile(os.getenv('ATTACH_SETUP'))

  for _, name in ipairs(lines('ATTACH_AFTER')) do
    vim.cmd('edit ' .. vim.fn.fnameescape(name))
  end

  -- A buffer is attached when its autocommand or setup() runs; the
  -- client counts as the buffer's once it has answered initialize.
  wait('client', function()
    return #vim.lsp.get_active_clients() > 0
  end)
  local out = {}
  for _, buf in ipairs(vim.api.nvim_list_bufs()) do
    if next(vim.lsp.buf_get_clients(buf)) ~= nil then
      local name = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ':.')
      wait('diagnostics in ' .. name, function()
        return #vim.diagnostic.get(buf) > 0
      end)
      table.insert(out, name)
    end
  end
  table.sort(out)
  vim.fn.writefile(out, os.getenv('ATTACH_OUT'))
end

harness.run(main)
