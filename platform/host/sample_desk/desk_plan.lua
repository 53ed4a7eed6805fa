-- The plan's task: a callback task the desk drives itself (it places and cancels the plan's
-- orders through the task), so its script has nothing to start.
function init(params)
end
