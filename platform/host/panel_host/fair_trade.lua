-- The split orders of the fair-trade panel: callback tasks whose orders the trade logic chosen
-- for their parameters places, so the script has nothing to start.
function init(params)
end
