-- Layout faults after tabs and UTF-8 text; line 5 ends in CR LF.
class CAFÉ_COMMAND
feature
	label: STRING = "Café crème"	-- a tab after two-byte letters
	price: STRING = "12 €"  -- two spaces after a three-byte sign
		mark := "𝔈"		-- a four-byte letter, then a run of two tabs
-- café	été
		"Ünïcödé"	 x  y -- a tab run, then a double space
end
